// The printer's readiness as the programs that print tell it to the student.
// Kept apart from the console services so that only a program that prints
// links the printer.
#include "kit.h"
#include "kit/printer_notices.h"
#include "platform/platform.h"

int printer_ready()
{
    printer_status = printer_status_byte();
    const char *notice = printer_status_notice(printer_status);
    if (!notice) return 0;
    printer_notice(notice);
    return -1;
}

void printer_notice(const char *notice)
{
    clear_window(9);
    window_xy(9, 1, 2);
    window_puts(9, notice, ATTR_RED);
    window_xy(9, 2, 2);
    window_puts(9, "<Space Bar to Continue>", ATTR_RED);
    wait_for_character(0, ' ');
}
