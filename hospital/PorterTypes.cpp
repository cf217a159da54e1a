// The porter template.
#include "hospital/PorterTypes.h"

void RegisterPorterContent() {}
