// The printer's notices: what window 9 shows when the printer is not ready or
// would not take the report, and what the report command says in their place.
#pragma once

#include "platform/platform.h"

// The notice for printer 1's status byte, padded as window 9 shows it;
// nullptr when the printer is ready.
inline const char *printer_status_notice(int status)
{
    if (!(status & PRINTER_NOT_BUSY)) return "     PRINTER BUSY";
    if (status & PRINTER_SELECTED) return nullptr;
    return " PRINTER NOT SELECTED";
}

// The spooler was ready but would not take the job.
constexpr const char PRINTING_FAILED_NOTICE[] = "   PRINTING FAILED";
