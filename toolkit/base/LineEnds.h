#pragma once

#include <QtGlobal>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace toolkit {

#if defined(__SSE2__)
// One bit pair for each of the eight characters at text that is a CR or an LF.
inline unsigned lineEndBits(const char16_t* text) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
    return unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(chunk, _mm_set1_epi16(u'\n')),
                                                   _mm_cmpeq_epi16(chunk, _mm_set1_epi16(u'\r')))));
}
#endif

// Where the next line of a text may end, at or after from: the first CR or LF; size when there is none.
// Eight characters at a time where the processor allows, since texts of many megabytes are searched.
inline qsizetype findLineEnd(const char16_t* text, qsizetype from, qsizetype size) {
#if defined(__SSE2__)
    for (; from + 8 <= size; from += 8) {
        if (const unsigned bits = lineEndBits(text + from))
            return from + __builtin_ctz(bits) / 2;
    }
#endif
    for (; from < size; ++from) {
        if (text[from] == u'\n' || text[from] == u'\r')
            return from;
    }
    return size;
}

// The same search in UTF-8 bytes. A byte that may end a line is CR, LF or E2, the lead byte of U+2028 and
// U+2029 (E2 80 A8 and E2 80 A9), whose other bytes are checked by lineEndLength.
#if defined(__SSE2__)
inline unsigned lineEndBits(const char* text) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
    const __m128i ends = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(chunk, _mm_set1_epi8('\n')), _mm_cmpeq_epi8(chunk, _mm_set1_epi8('\r'))),
        _mm_cmpeq_epi8(chunk, _mm_set1_epi8(char(0xE2))));
    return unsigned(_mm_movemask_epi8(ends));
}
#endif

// How many bytes the line end at at takes: 2 for CR LF, 3 for a separator, 1 for CR or LF, 0 for none.
inline int lineEndLength(const char* text, qsizetype at, qsizetype size) {
    switch (text[at]) {
    case '\n':
        return 1;
    case '\r':
        return at + 1 < size && text[at + 1] == '\n' ? 2 : 1;
    case char(0xE2):
        return at + 2 < size && text[at + 1] == char(0x80) && (uchar(text[at + 2]) & 0xFE) == 0xA8 ? 3 : 0;
    default:
        return 0;
    }
}

// Where the line that goes on at from ends in UTF-8 text: the first line end at or after from, or size.
inline qsizetype findLineEnd(const char* text, qsizetype from, qsizetype size) {
#if defined(__SSE2__)
    for (; from + 16 <= size; from += 16) {
        for (unsigned bits = lineEndBits(text + from); bits; bits &= bits - 1) {
            const qsizetype at = from + __builtin_ctz(bits);
            if (lineEndLength(text, at, size) > 0)
                return at;
        }
    }
#endif
    for (; from < size; ++from) {
        if (lineEndLength(text, from, size) > 0)
            return from;
    }
    return size;
}

} // namespace toolkit
