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

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/// Version of the messenger layout below; a messenger of another version is
/// not used.
#define VYK_MESSENGER_ABI_VERSION 1

/// Receives the reply to a message: the encoded reply, or null and 0 when the
/// channel has no handler or the method is not implemented. The bytes are
/// valid only during the call.
typedef void (*VykBinaryReply)(const uint8_t* reply, size_t size, void* replyData);

/// Handles one message sent on a channel (the bytes are valid only during the
/// call). It must call reply(…, replyData) exactly once, at once or later,
/// on the messenger's thread.
typedef void (*VykBinaryHandler)(const uint8_t* message, size_t size, VykBinaryReply reply, void* replyData,
                                 void* handlerData);

/// The method channels between the runner and the application: binary
/// messages by channel name ("vyk_pos/window", …), in both directions. The
/// runner owns it; it lives as long as the application. Every call is made on
/// the user interface thread.
typedef struct VykMessenger {
    uint32_t abiVersion; /* VYK_MESSENGER_ABI_VERSION */
    void* impl;          /* the owner's own state */
    /// Sends a message; `reply` (may be null when no reply is wanted) is
    /// called once with the answer.
    void (*send)(struct VykMessenger* self, const char* channel, const uint8_t* message, size_t size,
                 VykBinaryReply reply, void* replyData);
    /// Sets the handler of a channel, replacing any earlier one; a null
    /// handler removes it.
    void (*setHandler)(struct VykMessenger* self, const char* channel, VykBinaryHandler handler, void* handlerData);
} VykMessenger;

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
