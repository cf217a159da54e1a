#pragma once

// A reset hook for the record tests: change notification switched back off
// before every test.

#include "casedata/base/PropertyChangedNotificationInterceptor.h"
#include "platform/testing/TestSupport.h"

// Puts the change-notification switch back to its start before every test:
// disabled, ProtertyHasChanged false, no pass observer. An inline variable,
// so the hook is registered once however many test files include this.
inline const bool kNotificationResetHook = (platform::testing::AddResetHook([] {
                                              PropertyChangedNotificationInterceptor::SetEnabled(false);
                                              PropertyChangedNotificationInterceptor::ProtertyHasChanged = false;
                                              PropertyChangedNotificationInterceptor::SetPassObserver({});
                                            }),
                                            true);
