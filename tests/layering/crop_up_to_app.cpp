// The crop dialog knows nothing of the main window that opens it.

#include "crop/CropDlg.h"

#ifdef VARNOLITE_REACH_PAST
#include "app/ConvertDlg.h"
#endif
