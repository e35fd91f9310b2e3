// Symbol visibility: the library is built with hidden visibility and exports
// exactly what carries ZEL_API.
#pragma once
#define ZEL_API __attribute__((visibility("default")))
