#pragma once

#include <QByteArrayView>
#include <QString>

#include <vector>

namespace toolkit {

inline bool isUtf8Continuation(uchar byte) { return (byte & 0xC0) == 0x80; }

struct Utf8Char {
    char32_t c = 0;
    int length = 1;
};

// The character at text and how many bytes it takes. Each byte that is not part of a valid sequence
// reads as one U+FFFD, as Qt's own decoder has it.
inline Utf8Char utf8At(const uchar* text, const uchar* end) {
    const uchar lead = text[0];
    if (lead < 0x80)
        return {lead, 1};
    int length = 0;
    char32_t c = 0;
    uchar low = 0x80;
    uchar high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        c = lead & 0x0F;
        // No overlong forms and no surrogates.
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        c = lead & 0x07;
        // No overlong forms and nothing beyond U+10FFFF.
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return {0xFFFD, 1};
    }
    for (int at = 1; at < length; ++at) {
        if (text + at >= end || text[at] < low || text[at] > high)
            return {0xFFFD, 1};
        c = (c << 6) | (text[at] & 0x3F);
        low = 0x80;
        high = 0xBF;
    }
    return {c, length};
}

// Where the character that ends at at starts: a valid sequence of up to four bytes, or the one byte
// before at.
inline qsizetype utf8Before(const uchar* text, qsizetype at) {
    for (qsizetype lead = at - 1; lead >= 0 && lead >= at - 4; --lead) {
        if (!isUtf8Continuation(text[lead]))
            return utf8At(text + lead, text + at).length == at - lead ? lead : at - 1;
    }
    return at - 1;
}

inline bool isAscii(const char* text, qsizetype size) {
    uchar any = 0;
    for (qsizetype at = 0; at < size; ++at)
        any |= uchar(text[at]);
    return any < 0x80;
}

// Appends the UTF-16 form of UTF-8 bytes. With units, also notes where each UTF-16 unit starts in the
// bytes, and the end, unless every byte is one unit.
inline void appendUtf8(QString& text, const char* bytes, qsizetype size, std::vector<int>* units) {
    if (isAscii(bytes, size)) {
        text.append(QLatin1StringView(bytes, size));
        return;
    }
    const auto* data = reinterpret_cast<const uchar*>(bytes);
    const uchar* end = data + size;
    text.reserve(text.size() + size);
    if (units)
        units->reserve(size_t(size) + 1);
    for (const uchar* at = data; at < end;) {
        const Utf8Char read = utf8At(at, end);
        if (read.c > 0xFFFF) {
            text += QChar(QChar::highSurrogate(read.c));
            text += QChar(QChar::lowSurrogate(read.c));
            if (units)
                units->push_back(int(at - data));
        } else {
            text += QChar(char16_t(read.c));
        }
        if (units)
            units->push_back(int(at - data));
        at += read.length;
    }
    if (units)
        units->push_back(int(size));
}

// Where the character that holds the byte at at starts: at itself, or the lead of a valid sequence of up
// to four bytes over it.
inline qsizetype utf8CharStart(const char* bytes, qsizetype at, qsizetype size) {
    const auto* text = reinterpret_cast<const uchar*>(bytes);
    if (at >= size)
        return size;
    for (qsizetype lead = at; lead >= 0 && lead >= at - 3; --lead) {
        if (!isUtf8Continuation(text[lead]))
            return utf8At(text + lead, text + size).length > at - lead ? lead : at;
    }
    return at;
}

// How many UTF-16 units the UTF-8 bytes make, 64 KiB at a time: valid UTF-8 has one for each byte that
// starts a character and one more for each four-byte character, which is quick to count.
inline qsizetype utf16Length(const char* bytes, qsizetype size) {
    constexpr qsizetype chunk = 1 << 16;
    const auto* data = reinterpret_cast<const uchar*>(bytes);
    qsizetype length = 0;
    for (qsizetype from = 0; from < size;) {
        const qsizetype to = size - from <= chunk ? size : utf8CharStart(bytes, from + chunk, size);
        if (QByteArrayView(bytes + from, to - from).isValidUtf8()) {
            for (qsizetype at = from; at < to; ++at)
                length += qsizetype(!isUtf8Continuation(data[at])) + qsizetype(data[at] >= 0xF0);
        } else {
            for (const uchar* at = data + from; at < data + to;) {
                const Utf8Char read = utf8At(at, data + to);
                length += read.c > 0xFFFF ? 2 : 1;
                at += read.length;
            }
        }
        from = to;
    }
    return length;
}

// How many bytes make the first units UTF-16 units, never parting a surrogate pair; size at the most.
inline qsizetype utf8Advance(const char* bytes, qsizetype size, qsizetype units) {
    const auto* data = reinterpret_cast<const uchar*>(bytes);
    qsizetype at = 0;
    while (units > 0 && at < size) {
        if (data[at] < 0x80) {
            ++at;
            --units;
            continue;
        }
        const Utf8Char read = utf8At(data + at, data + size);
        const int length = read.c > 0xFFFF ? 2 : 1;
        if (length > units)
            break;
        units -= length;
        at += read.length;
    }
    return at;
}

} // namespace toolkit
