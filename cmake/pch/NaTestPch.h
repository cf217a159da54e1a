// The precompiled header of the test programs: the standard-library set of
// the libraries plus GoogleTest and GoogleMock, which every test source
// includes and which cost a large part of each test source's parse.
#include "NaStdPch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
