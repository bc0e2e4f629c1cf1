// Varnolite: turns a picture into a web page drawn with coloured text.

#include "app/ConvertApp.h"

namespace {
CConvertApp theApp;
}

int main()
{
    return AfxWinMain();
}
