#include "zel/frame/entry.h"

extern "C" void Init_ZEL_libdll() {}
