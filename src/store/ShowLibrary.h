#pragma once
// Opening a library by name, adding it to "Show.xml" when there is room.

#include <QString>

namespace blockdock {

class MessagePump;
class PromptService;
struct Prompt;

// The modal library chooser; the panel's user interface provides it.
class LibraryChooser {
public:
    virtual ~LibraryChooser() = default;
    // Runs the chooser modally. True when the user pressed "完成" and "Show.xml" was written.
    [[nodiscard]] virtual bool open() = 0;
};

enum class ShowLibraryOutcome {
    Refused,  // the list is full and lacks the name, the name is no library name (IsLibraryName),
              // the library root cannot be made (the prompt LibraryRootPrompt says so), or
              // "Show.xml" could not be written: nothing added, nothing to open
    Added,    // appended to "Show.xml": the panel selects library root + "/" + name, clears
              // pendingOpenPath and runs LoadLibraries
    Listed,   // already shown: the panel opens it with pendingOpenPath "/" + name
};

// Tells the user that the library root cannot be made or written, so the choice cannot be kept.
Prompt LibraryRootPrompt(const QString& libraryRoot);

// When the list is full and lacks the name, the limit prompt is shown once; confirming opens the
// chooser, and a chooser ending with OK sends the panel UM_PANEL_ACTION code 6 before "Show.xml"
// is read again.
ShowLibraryOutcome ShowLibrary(const QString& libraryRoot, const QString& name, PromptService& prompts,
                               LibraryChooser& chooser, MessagePump& panel);

} // namespace blockdock
