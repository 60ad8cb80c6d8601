/*
 * blockdock/host.h: the host side of the Blockdock host link, for CAD programs that host the
 * Blockdock panel. docs/host-link.md describes the protocol and has a complete example.
 *
 * A host opens its window, starts the panel with a launch record naming that window, and then
 * watches one file descriptor from its own event loop: when it becomes readable, the host calls
 * blockdock_host_dispatch(), which runs the host's callbacks for whatever the panel sent.
 *
 * Everything here runs on the thread that calls it; callbacks run inside blockdock_host_dispatch()
 * and blockdock_host_wait(). Use one blockdock_host from one thread at a time. Texts are UTF-8.
 * Functions returning int give 0 on success and -1 on failure; blockdock_host_error() then
 * says why.
 */
#ifndef BLOCKDOCK_HOST_H
#define BLOCKDOCK_HOST_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define BLOCKDOCK_HOST_API __attribute__((visibility("default")))
#else
#define BLOCKDOCK_HOST_API
#endif

typedef struct blockdock_host blockdock_host;

/* Requests the panel posts to its host (message WM_USER+104), by their code. */
enum blockdock_request_code {
    BLOCKDOCK_REQUEST_INSERT = 9,            /* insert the block named by the host text */
    BLOCKDOCK_REQUEST_INSERT_YL = 10,        /* the same, while the operation word is YL */
    BLOCKDOCK_REQUEST_SIGN_IN = 12,          /* the panel waits for a user: answer it */
    BLOCKDOCK_REQUEST_FEEDBACK = 13,         /* the user pressed 留言; answered like a sign-in */
    BLOCKDOCK_REQUEST_SIGN_IN_REMINDER = 14, /* still waiting for a sign-in */
    BLOCKDOCK_REQUEST_STATISTICS = 16,       /* the user pressed 统计 */
    BLOCKDOCK_REQUEST_INSERT_PMMC = 17       /* insert, while the operation word is PMMC */
};

/* Host commands (message WM_USER+2020), by their code. */
enum blockdock_command_code {
    BLOCKDOCK_COMMAND_FAVOURITES = 0, /* show the favourites tab */
    BLOCKDOCK_COMMAND_SHOW = 1,       /* lParam: the host's window, which becomes the panel's host */
    BLOCKDOCK_COMMAND_END = 2,        /* lParam: the host's window; the panel exits */
    BLOCKDOCK_COMMAND_HIDE = 3,       /* lParam: the host's window */
    BLOCKDOCK_COMMAND_CLEAR_OPER = 4, /* lParam: the host's window */
    BLOCKDOCK_COMMAND_SET_USER = 5,   /* lParam: the user number; -1 cancels a sign-in */
    BLOCKDOCK_COMMAND_SIGN_OUT = 6
};

/* Copy-data codes the panel understands. */
enum blockdock_copy_data_code {
    BLOCKDOCK_COPY_DATA_RELOAD = 411,  /* a text holding 我的收藏 reloads the favourites */
    BLOCKDOCK_COPY_DATA_OPEN = 412,    /* a library name, or a path starting with \我的收藏 */
    BLOCKDOCK_COPY_DATA_OPER = 413,    /* the operation word */
    BLOCKDOCK_COPY_DATA_SEARCH = 414,  /* a search text */
    BLOCKDOCK_COPY_DATA_TOKEN = 415,   /* the user token */
    BLOCKDOCK_COPY_DATA_IDENTITY = 416 /* N&^&TOKEN: user number and token */
};

/* One request from the panel. */
typedef struct blockdock_request {
    int64_t code;          /* a blockdock_request_code, or any other number the panel sent */
    uint64_t panel_window; /* the panel's window, which commands now go to */
    const char *host_text; /* this host window's text: for an insert, the block's full .dwg path */
} blockdock_request;

/*
 * What the host wants to hear about. Unset callbacks are skipped; a request whose own callback is
 * unset goes to `request`. Pointers passed to a callback are valid only during the call. A
 * callback may call any function of this header except blockdock_host_close().
 */
typedef struct blockdock_host_callbacks {
    void *context; /* passed to every callback */
    /* An insert request (9, 10 or 17). */
    void (*insert)(blockdock_host *host, void *context, const blockdock_request *request);
    /* A sign-in (12) or feedback (13) request. The panel waits until the host calls
       blockdock_host_sign_in(), blockdock_host_cancel_sign_in() or signs the user out. */
    void (*sign_in)(blockdock_host *host, void *context, const blockdock_request *request);
    /* Any other request, and those whose own callback is unset. */
    void (*request)(blockdock_host *host, void *context, const blockdock_request *request);
    /* A posted message other than a request. */
    void (*message)(blockdock_host *host, void *context, uint32_t id, uint64_t wparam, int64_t lparam);
    /* The panel set this host window's text. */
    void (*window_text)(blockdock_host *host, void *context, const char *text);
    /* Copy-data sent to this host; the result (nonzero for true) is the answer. Unset: false. */
    int (*copy_data)(blockdock_host *host, void *context, uint64_t sender, uint32_t code, const char *text);
    /* The panel's window became known: its "panel" alias appeared or a request came from it. */
    void (*panel_window)(blockdock_host *host, void *context, uint64_t window);
    /* The panel this host started has ended; crashed when a signal ended it. */
    void (*panel_exited)(blockdock_host *host, void *context, int exit_code, int crashed);
    /* A line about something that went wrong without a caller to tell, such as a malformed frame
       or a peer of another user; the host may log it. */
    void (*log)(blockdock_host *host, void *context, const char *line);
} blockdock_host_callbacks;

/*
 * Opens this host's window in the user's runtime folder ($XDG_RUNTIME_DIR/blockdock, else
 * /tmp/blockdock-UID). callbacks_size is sizeof(blockdock_host_callbacks) as the caller knows it.
 * NULL when no window can be opened; errno then tells why.
 */
BLOCKDOCK_HOST_API blockdock_host *blockdock_host_open(const blockdock_host_callbacks *callbacks,
                                                       size_t callbacks_size);
/* Closes the window and frees the host. A panel it started keeps running: end it first. */
BLOCKDOCK_HOST_API void blockdock_host_close(blockdock_host *host);

BLOCKDOCK_HOST_API uint64_t blockdock_host_window(const blockdock_host *host);
BLOCKDOCK_HOST_API const char *blockdock_host_runtime_dir(const blockdock_host *host);
/* Why the last failing call of this host failed. */
BLOCKDOCK_HOST_API const char *blockdock_host_error(const blockdock_host *host);

/* How to start the panel. Zero-initialise it and set what you need. */
typedef struct blockdock_host_launch {
    const char *panel;      /* the panel program; NULL: the installed one */
    const char *class_name; /* record attribute class: a library or favourites path to open */
    const char *search;     /* record attribute search: a text to search for */
    const char *oper;       /* record attribute oper: the operation word */
    const char *hwnd;       /* NULL: this host's window; another text only for tests */
    const char *token;      /* NULL: the launch token this library was built with */
    int flags;              /* BLOCKDOCK_LAUNCH_* */
} blockdock_host_launch;

/* The panel's standard output goes to the host's standard error. */
#define BLOCKDOCK_LAUNCH_STDOUT_TO_STDERR 1

/* The launch token this library was built with (15 characters). */
BLOCKDOCK_HOST_API const char *blockdock_host_launch_token(void);
/* The panel program started when blockdock_host_launch.panel is NULL. */
BLOCKDOCK_HOST_API const char *blockdock_host_default_panel(void);
/*
 * Writes the launch record for host_window into buffer (size bytes, always ended by a zero when
 * size > 0) and returns its length, which is size or more when it did not fit. Values are
 * written as given: the panel reads a comma or full stop in them as an angle bracket.
 */
BLOCKDOCK_HOST_API size_t blockdock_host_launch_record(const blockdock_host_launch *launch, uint64_t host_window,
                                                       char *buffer, size_t size);
/* Starts the panel with the launch record for this host. Fails while a panel it started runs. */
BLOCKDOCK_HOST_API int blockdock_host_start_panel(blockdock_host *host, const blockdock_host_launch *launch);
/* Starts panel (NULL: the installed one) with argument as its only argument, or none when NULL. */
BLOCKDOCK_HOST_API int blockdock_host_start_panel_with(blockdock_host *host, const char *panel, const char *argument,
                                                       int flags);
/* The process id of the panel this host started while it runs, else 0. */
BLOCKDOCK_HOST_API int blockdock_host_panel_pid(const blockdock_host *host);

/*
 * The window commands go to: the panel window that sent the last request while it lives, else
 * the live window registered as "panel"; 0 when there is none.
 */
BLOCKDOCK_HOST_API uint64_t blockdock_host_panel_window(blockdock_host *host);
/* Nonzero when window is a live window of this user. */
BLOCKDOCK_HOST_API int blockdock_host_is_window(blockdock_host *host, uint64_t window);

/* Posts any message to the panel's window. */
BLOCKDOCK_HOST_API int blockdock_host_post(blockdock_host *host, uint32_t id, uint64_t wparam, int64_t lparam);
/* Posts a host command whose lParam is this host's window (show, end, hide, clear-oper). */
BLOCKDOCK_HOST_API int blockdock_host_command(blockdock_host *host, uint32_t code);
/* Posts a host command with the given lParam. */
BLOCKDOCK_HOST_API int blockdock_host_command_with(blockdock_host *host, uint32_t code, int64_t lparam);
/* Sends copy-data and waits for the panel's answer, stored in *result when result is not NULL. */
BLOCKDOCK_HOST_API int blockdock_host_copy_data(blockdock_host *host, uint32_t code, const char *text, int *result);
/* Answers a sign-in: copy-data 416 with user and token. */
BLOCKDOCK_HOST_API int blockdock_host_sign_in(blockdock_host *host, int32_t user, const char *token);
/* Cancels a sign-in: command 5 with -1. */
BLOCKDOCK_HOST_API int blockdock_host_cancel_sign_in(blockdock_host *host);
/*
 * Ends the panel with command 2 and, when this host started it and timeout_ms is not 0, waits up
 * to timeout_ms for its process to exit (panel_exited then runs before this returns). Fails when
 * the panel did not take the command or did not exit in time.
 */
BLOCKDOCK_HOST_API int blockdock_host_end_panel(blockdock_host *host, int timeout_ms);

/* A descriptor that becomes readable when blockdock_host_dispatch() has something to do. */
BLOCKDOCK_HOST_API int blockdock_host_fd(const blockdock_host *host);
/* Handles everything that has arrived, without waiting. */
BLOCKDOCK_HOST_API int blockdock_host_dispatch(blockdock_host *host);
/* Waits up to timeout_ms (-1: without limit) for something to arrive, then dispatches. */
BLOCKDOCK_HOST_API int blockdock_host_wait(blockdock_host *host, int timeout_ms);

#ifdef __cplusplus
}
#endif

#endif /* BLOCKDOCK_HOST_H */
