/* The interface between the program and its document text filter libraries.
 *
 * Each filter is a shared library (seekraft-filter-pdf.so, seekraft-filter-rtf.so,
 * seekraft-filter-doc.so, seekraft-filter-ppt.so, seekraft-filter-xls.so) in the program's filter
 * folder that exports the four entry points below with C linkage. The program opens the document
 * itself and hands the filter a stream record whose callbacks read it; the filter delivers the
 * document's text, UTF-8 with "\n" line ends, through ReadFilteredStream until it delivers 0 bytes.
 *
 * The record's fields have a fixed order; its pointer slots are pointer-sized, so on 64-bit
 * systems it is 64 bytes long, and `size` holds that real size.
 */
#ifndef SKR_FILTER_API_H
#define SKR_FILTER_API_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct SkrFilterStream SkrFilterStream;

/* Callbacks return a status: 0 for success, else an errno value. */
/* Stores the document's size in bytes as its low and high 32 bits. */
typedef int32_t (*SkrGetSizeFn)(SkrFilterStream* stream, uint32_t* sizeLow, uint32_t* sizeHigh);
/* Moves the read position. The position is the 64-bit value high:low (two's complement).
 * origin 0: to the position; 1: by the position from the current place; 2: by the position
 * from the end. The new position is stored back into low and high. */
typedef int32_t (*SkrSeekFn)(SkrFilterStream* stream, int32_t* positionLow, int32_t* positionHigh,
                             int32_t origin);
/* Reads up to count bytes; *bytesRead receives how many (0 at the end). */
typedef int32_t (*SkrReadFn)(SkrFilterStream* stream, void* buffer, int32_t count,
                             int32_t* bytesRead);
/* Copies the document's full path as 16-bit characters (UTF-16), at most maxLength of them,
 * zero-terminated when there is room; returns the path's full length. */
typedef int32_t (*SkrGetNameFn)(SkrFilterStream* stream, uint16_t* buffer, int32_t maxLength);
/* Always returns -2. */
typedef int32_t (*SkrReservedFn)(SkrFilterStream* stream);

struct SkrFilterStream {
    uint32_t size; /* sizeof(SkrFilterStream) */
    uint32_t padding;
    void* context;    /* the program's handle of the opened document */
    void* filterData; /* 0 from the program; the filter may keep its state of this stream here */
    SkrGetSizeFn getSize;
    SkrSeekFn seek;
    SkrReadFn read;
    SkrGetNameFn getName;
    SkrReservedFn reserved;
};

/* The entry points. The extension list is a sequence of zero-terminated 16-bit strings
 * without the dot, upper case (the program compares them exactly with the upper-cased
 * extension), ended by an empty string. The read buffer is 65,536 bytes. */
typedef const uint16_t* (*SkrGetFilterExtensionsFn)(void);
typedef int32_t (*SkrCreateFilteredStreamFn)(SkrFilterStream* stream);
typedef int32_t (*SkrReadFilteredStreamFn)(SkrFilterStream* stream, void* buffer, int32_t size,
                                           int32_t* delivered);
typedef int32_t (*SkrCloseFilteredStreamFn)(SkrFilterStream* stream);

#define SKR_FILTER_READ_BUFFER 65536

#ifdef __cplusplus
}
#endif

#endif
