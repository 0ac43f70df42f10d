// The printer's readiness as the programs that print tell it to the student.
// Kept apart from the console services so that only a program that prints
// links the printer.
#include "kit.h"
#include "platform/platform.h"

int printer_ready()
{
    printer_status = printer_status_byte();
    const char *notice;
    if (!(printer_status & PRINTER_NOT_BUSY))
        notice = "     PRINTER BUSY";
    else if (printer_status & PRINTER_SELECTED)
        return 0;
    else
        notice = " PRINTER NOT SELECTED";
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
