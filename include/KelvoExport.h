// The one export macro: classes and functions marked with it are what libkelvologic.so shows the
// host; everything else is built with hidden visibility.
#pragma once

#if defined(_WIN32)
#if defined(KELVO_BUILDING_LIBRARY)
#define KELVO_EXPORT __declspec(dllexport)
#else
#define KELVO_EXPORT __declspec(dllimport)
#endif
#else
#define KELVO_EXPORT __attribute__((visibility("default")))
#endif
