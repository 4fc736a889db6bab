#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace orvandel {

class Catalogue;
class Prompter;

// The disk pop-up's commands, Edit Custom Label and Remove disk info, on the
// catalogue; what the window must show again afterwards is their outcome.
class DiskMenuCommands {
public:
    enum class Outcome {
        Cancelled, // nothing changed
        Done,      // the disk list changed (or was tried: the user has been told why not)
        Gone,      // the disk was no longer in the catalogue; the user has been told
    };

    // Asks for the new label, starting from the stored one (none when it
    // could not be read); nothing when the user cancels.
    using AskLabel = std::function<std::optional<QString>(const std::optional<QString>& stored)>;

    DiskMenuCommands(Catalogue& catalogue, Prompter& prompter, QWidget* parent)
        : m_catalogue(catalogue), m_prompter(prompter), m_parent(parent)
    {
    }

    Outcome editCustomLabel(const QString& cdid, const AskLabel& askLabel);
    // Asks first: a removed disk cannot be brought back.
    Outcome removeDisk(const QString& cdid);
    // True when the catalogue no longer holds disk cdid, the user then told.
    // Another connection (the command-line tool, a second window) may have
    // removed the disk while the window still lists it.
    bool isGone(const QString& cdid);

private:
    Catalogue& m_catalogue;
    Prompter& m_prompter;
    QWidget* m_parent;
};

} // namespace orvandel
