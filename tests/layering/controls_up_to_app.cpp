// Controls know nothing of the application.

#include "controls/SkinButton.h"

#ifdef VARNOLITE_REACH_PAST
#include "app/ConvertDlg.h"
#endif
