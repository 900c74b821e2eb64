// The Windows system headers, as every file of ours takes them: without the
// rarely used parts, and without the min and max macros that would hide
// std::min and std::max. Include this in place of <windows.h>; the headers
// that need windows.h before them come after it.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
