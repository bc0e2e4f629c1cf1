/* The floor under reading a JPEG: the whole file entropy-decoded, and only
 * its last row turned into pixels (jpeg_skip_scanlines over the rest).
 *   varnolite-bench-jpeg-floor FILE   prints the last row's first pixel */
#include <stdio.h>
#include <stdlib.h>

#include <jpeglib.h>

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: %s FILE.jpg\n", argv[0]);
        return 2;
    }
    FILE* f = fopen(argv[1], "rb");
    if (!f) {
        perror(argv[1]);
        return 1;
    }
    struct jpeg_decompress_struct cinfo;
    struct jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, f);
    jpeg_read_header(&cinfo, TRUE);
    jpeg_start_decompress(&cinfo);
    const JDIMENSION rows = cinfo.output_height;
    if (rows > 1)
        jpeg_skip_scanlines(&cinfo, rows - 1);
    JSAMPLE* row = malloc((size_t)cinfo.output_width * (size_t)cinfo.output_components);
    if (!row)
        return 1;
    jpeg_read_scanlines(&cinfo, &row, 1);
    jpeg_finish_decompress(&cinfo);
    printf("%u\n", (unsigned)row[0]);
    free(row);
    jpeg_destroy_decompress(&cinfo);
    fclose(f);
    return 0;
}
