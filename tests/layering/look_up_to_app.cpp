// The look dialog knows nothing of the main window that opens it.

#include "look/LookDlg.h"

#ifdef VARNOLITE_REACH_PAST
#include "app/ConvertDlg.h"
#endif
