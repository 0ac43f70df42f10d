// How a program of the suite ends. The programs hand each other the suite's
// own statuses (a menu starting a mode sees EXIT_BACK or EXIT_FATAL); the
// program the vorscience command started, the outermost one, answers the
// shell instead, in the statuses every command uses.
#include "kit.h"
#include "platform/platform.h"

#include <cstdlib>

namespace {

const struct {
    int suite;
    int command;
} command_statuses[] = {
    {EXIT_BACK, 0},   // the student left the menu
    {EXIT_TITLE, 0},  // the student left at the title screen
    {EXIT_FATAL, 1},  // a fatal message, already running in this folder among them
};

}  // namespace

[[noreturn]] void end_program(int status)
{
    const char *command = getenv(COMMAND_STATUS_VARIABLE);
    if (command && *command && outermost_program()) {
        for (const auto &s : command_statuses)
            if (s.suite == status) exit(s.command);
    }
    exit(status);
}
