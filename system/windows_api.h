// <windows.h> as every part of the program includes it: without the parts
// it never uses (WIN32_LEAN_AND_MEAN) and without the min and max macros
// (NOMINMAX), which would stand in for std::min and std::max. The program
// calls the wide (W) functions by name, so UNICODE changes nothing it calls.
// For Windows builds only.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
