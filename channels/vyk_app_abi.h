// The one C entry point between the runner (vyk_pos) and the application
// library (app). Nothing else crosses between the two but method channels.
#ifndef VYK_APP_ABI_H
#define VYK_APP_ABI_H

#if defined(_WIN32)
#if defined(VYK_APP_BUILDING)
#define VYK_APP_EXPORT __declspec(dllexport)
#else
#define VYK_APP_EXPORT __declspec(dllimport)
#endif
#else
#define VYK_APP_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/// The runner's side of the method channels; opaque to the application.
typedef struct VykMessenger VykMessenger;

/// Name of the entry point, for symbol lookup by the runner.
#define VYK_APP_ENTRY_SYMBOL "vyk_app_create_root"

/// Builds the application and returns its root widget (a QWidget*), owned by
/// the caller. argv holds the command-line arguments without the program path.
/// Returns null when the application cannot start.
typedef void* (*VykAppCreateRoot)(int argc, const char* const* argv, VykMessenger* messenger);

VYK_APP_EXPORT void* vyk_app_create_root(int argc, const char* const* argv, VykMessenger* messenger);

#ifdef __cplusplus
}
#endif

#endif
