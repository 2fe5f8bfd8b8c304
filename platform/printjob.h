#pragma once
// The print system's answer to the last print job. Qt hands a finished page
// to CUPS and drops CUPS's answer, so a job that the queue refuses (not
// accepting jobs, gone since the print dialog) would pass for printed. CUPS
// keeps the status of the last request made on each thread; it is read here
// from the CUPS library that Qt's print support has already loaded. Nothing
// loads CUPS for this: without it there is no answer to read.

#include <QString>

namespace platform {

// CUPS's reason why the last request of this thread failed, without its
// final period (the error box adds its own); "IPP status 0x0400" style when
// CUPS gives no text. An empty text when that request succeeded, or when no
// CUPS library is loaded in the process.
QString lastPrintJobRefusal();

} // namespace platform
