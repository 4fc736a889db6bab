/*
 * Asks the user, through a Prompter, for a number to file a folder under when its file system
 * gives it no serial, and keeps asking until the answer parses or the user cancels. askGivenSerial
 * builds the question once, then loops: each text answer goes to parseGivenSerial, an answer with
 * a serial is returned, and any other answer has its fault turned by refusalOf into a warning
 * shown before the question comes again.
 */
#include "ui/kit/SerialQuestion.h"

#include "core/tasks/GivenSerial.h"
#include "ui/kit/Prompter.h"

#include <QCoreApplication>

namespace orvandel {

namespace {

// Each parse fault maps to its own translated message; None falls through to an empty string.
QString refusalOf(const GivenSerial& given, const QString& typed)
{
    switch (given.fault) {
    case GivenSerial::Fault::Empty:
        return QCoreApplication::translate("SerialQuestion",
                                           "No number was typed. Type the serial to add the folder under, or "
                                           "choose Cancel to add nothing.");
    case GivenSerial::Fault::NotANumber:
        return QCoreApplication::translate("SerialQuestion",
                                           "\"%1\" is not a number. A serial is a whole number such as 12345.")
            .arg(typed.trimmed());
    case GivenSerial::Fault::Zero:
        return QCoreApplication::translate("SerialQuestion",
                                           "The serial cannot be 0: 0 stands for a disk without a serial.");
    case GivenSerial::Fault::OutOfRange:
        return QCoreApplication::translate("SerialQuestion",
                                           "%1 is out of range: a serial lies between -2147483648 and 4294967295.")
            .arg(typed.trimmed());
    case GivenSerial::Fault::None:
        break;
    }
    return QString();
}

} // namespace

std::optional<std::int32_t> askGivenSerial(Prompter& prompter, QWidget* parent, const QString& folder,
                                           const QString& reason)
{
    const QString question =
        QCoreApplication::translate(
            "SerialQuestion",
            "%1 has no volume serial of its own: %2.\n\n"
            "Type a number to add it under: the catalogue knows the disk by this number (its serial), so that a "
            "later Rescan Disk or Verify Disk knows which disk the folder is. A number another disk already has "
            "names that disk. Any whole number but 0 will do, from -2147483648 to 4294967295.")
            .arg(folder, reason);
    // Starts empty and then holds the last answer, so a refused number is offered again for
    // editing.
    QString typed;
    for (;;) {
        const std::optional<QString> answer = prompter.askText(parent, question, typed);
        // A cancelled question ends the loop with no serial.
        if (!answer)
            return std::nullopt;
        typed = *answer;
        const GivenSerial given = parseGivenSerial(typed);
        if (given.serial)
            return given.serial;
        // After the warning the loop asks again, showing what was typed.
        prompter.inform(parent, refusalOf(given, typed), Prompter::Icon::Exclamation);
    }
}

} // namespace orvandel
