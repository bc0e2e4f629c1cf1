#pragma once

// A fixed grid's cell, as the text engine measures it in a face.
struct CellMetrics
{
    double cellWidth = 0; // the text's widest character, pixels
    int lineHeight = 0;
};
