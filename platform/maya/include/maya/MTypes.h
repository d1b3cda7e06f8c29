#pragma once
// Basic scalar types and callback identifiers shared by the whole API.
#include <maya/MApiNamespace.h>

#include <cstddef>
#include <cstdint>

typedef uintptr_t MUintPtrSz;
typedef MUintPtrSz MCallbackId;
typedef int64_t MInt64;
typedef uint64_t MUint64;
typedef float float2[2];
typedef float float3[3];
typedef double double2[2];
typedef double double3[3];
typedef double double4[4];
typedef int int2[2];
typedef int int3[3];

#define MAYA_API_VERSION 20180000

#ifndef PLUGIN_EXPORT
#define PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))
#endif
