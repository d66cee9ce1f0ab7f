#include "toolkit/viewer/LineIndex.h"

#include "toolkit/base/LineEnds.h"
#include "toolkit/viewer/Utf8.h"

#include <algorithm>
#include <cstring>

namespace toolkit {
namespace {

// Every 64th line start is kept; the others are found by scanning from the nearest kept one.
constexpr qsizetype blockLines = 64;
constexpr qsizetype longLineBytes = 16384;
// A long line's UTF-16 units are kept for each piece of this many bytes.
constexpr qsizetype chunkBytes = 1 << 16;

qsizetype chunkStartIn(const char* line, qsizetype length, qsizetype chunk) {
    return utf8CharStart(line, std::min(length, chunk * chunkBytes), length);
}

// The units before each chunk of a long line, and the total, as LineIndex::countChunks counts them.
std::vector<qsizetype> unitsOfChunks(const char* line, qsizetype length) {
    const qsizetype chunks = length / chunkBytes + 1;
    std::vector<qsizetype> units;
    units.reserve(size_t(chunks) + 1);
    units.push_back(0);
    for (qsizetype chunk = 0; chunk < chunks; ++chunk) {
        const qsizetype from = chunkStartIn(line, length, chunk);
        units.push_back(units.back() +
                        utf16Length(line + from, chunkStartIn(line, length, chunk + 1) - from));
    }
    return units;
}

} // namespace

LineIndex::Found LineIndex::Scanner::scan(const char* text, qsizetype available, bool complete) {
    Found found;
    found.complete = complete;
    found.counted = counted_;
    if (!started_) {
        // The byte-order mark is looked for once its three bytes are in.
        if (available < 3 && !complete)
            return found;
        textStart_ = available >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
        at_ = start_ = countedTo_ = textStart_;
        started_ = true;
    }
    // Short of the end, the last line end or character may not be all in yet.
    qsizetype limit = available;
    if (!complete) {
        limit = std::max(at_, available - 3);
        while (limit > at_ && isUtf8Continuation(uchar(text[limit])))
            --limit;
    }
    const auto ended = [&](qsizetype end, qsizetype next) {
        if (end - start_ > longestLength_) {
            longestLength_ = end - start_;
            longest_ = line_;
        }
        if (end - start_ >= longLineBytes) {
            found.longLines.push_back(LongSpan {line_, Span {start_, end, next}, {}});
            if (counted_)
                found.longLines.back().chunkUnits = unitsOfChunks(text + start_, end - start_);
        }
        pairs_ += next - end == 2;
        ++line_;
        if (line_ % blockLines == 0) {
            found.blockStarts.push_back(next);
            if (counted_) {
                units_ += utf16Length(text + countedTo_, next - countedTo_);
                countedTo_ = next;
                found.plainBlockStarts.push_back(units_ - pairs_);
            }
        }
        start_ = next;
    };
    // Every byte that may end a line is looked at once, sixteen at a time where the processor allows,
    // since files of many millions of lines are indexed whole.
    qsizetype at = at_;
#if defined(__SSE2__)
    for (; at + 16 <= limit; at += 16) {
        for (unsigned bits = lineEndBits(text + at); bits; bits &= bits - 1) {
            const qsizetype end = at + __builtin_ctz(bits);
            // The LF of a CR LF and the bytes of a separator were taken with the line end they belong to.
            if (end < start_)
                continue;
            if (const int length = lineEndLength(text, end, available))
                ended(end, end + length);
        }
    }
#endif
    for (; at < limit; ++at) {
        if (at < start_)
            continue;
        if (const int length = lineEndLength(text, at, available))
            ended(at, at + length);
    }
    at_ = at;
    found.textStart = textStart_;
    // A line end found just before the limit may reach past it.
    found.scanned = std::max(limit, start_);
    found.lines = line_ + 1;
    found.lastStart = start_;
    // The last line, empty after a last line end, has no end of its own.
    found.longest = found.scanned - start_ > longestLength_ ? line_ : longest_;
    if (complete && counted_) {
        if (found.scanned - start_ >= longLineBytes)
            found.longLines.push_back(LongSpan {line_, Span {start_, found.scanned, found.scanned},
                                                unitsOfChunks(text + start_, found.scanned - start_)});
        found.plainLength = units_ + utf16Length(text + countedTo_, found.scanned - countedTo_) - pairs_;
    }
    return found;
}

LineIndex::LineIndex(QByteArray bytes, bool counted) {
    Found found = Scanner(counted).scan(bytes.constData(), bytes.size(), true);
    bytes_ = std::move(bytes);
    complete_ = false;
    add(std::move(found));
}

LineIndex LineIndex::arriving(QByteArray room) {
    LineIndex index;
    index.bytes_ = std::move(room);
    index.complete_ = false;
    return index;
}

void LineIndex::add(Found found) {
    // The last line as it was is dropped from the long lines and comes back as it is now, with the counts
    // of its units that cannot change.
    std::vector<qsizetype> lastUnits;
    const qsizetype lastBefore = count_ - 1;
    if (!longLines_.empty() && longLines_.back().line == lastBefore) {
        const LongLine& last = longLines_.back();
        const qsizetype length = last.span.end - last.span.start;
        lastUnits = std::move(last.chunkUnits);
        lastUnits.resize(
            std::min<size_t>(lastUnits.size(), size_t(std::max<qsizetype>(0, length - 4) / chunkBytes + 1)));
        longLines_.pop_back();
    }
    const auto keep = [&](LongSpan& each) {
        LongLine line {each.line, each.span, std::move(each.chunkUnits)};
        if (each.line == lastBefore && line.chunkUnits.empty())
            line.chunkUnits = std::move(lastUnits);
        longLines_.push_back(std::move(line));
    };
    for (LongSpan& each : found.longLines)
        keep(each);
    const qsizetype last = found.lines - 1;
    const qsizetype end = found.scanned;
    if (end - found.lastStart >= longLineBytes && (longLines_.empty() || longLines_.back().line != last)) {
        LongSpan growing {last, Span {found.lastStart, end, end}, {}};
        keep(growing);
    }
    if (found.counted) {
        // The scanner's counts are those the index would make when asked; any it made already agree.
        plainBlockStarts_.resize(blockStarts_.size() + 1);
        plainBlockStarts_.insert(plainBlockStarts_.end(), found.plainBlockStarts.begin(),
                                 found.plainBlockStarts.end());
    }
    blockStarts_.insert(blockStarts_.end(), found.blockStarts.begin(), found.blockStarts.end());
    textStart_ = found.textStart;
    size_ = end;
    complete_ = found.complete;
    count_ = found.lines;
    longest_ = found.longest;
    lastLine_ = -1;
    plainLength_ = found.plainLength;
    plainBlock_ = -1;
    plainLineStarts_.clear();
}

LineIndex::Span LineIndex::span(qsizetype line) const {
    if (line == lastLine_)
        return lastSpan_;
    const char* text = bytes_.constData();
    const qsizetype size = size_;
    const qsizetype block = line / blockLines;
    qsizetype current = block * blockLines;
    qsizetype at = blockStart(block);
    if (lastLine_ >= current && lastLine_ < line) {
        current = lastLine_ + 1;
        at = lastSpan_.next;
    }
    auto longLine = std::lower_bound(longLines_.begin(), longLines_.end(), current,
                                     [](const LongLine& each, qsizetype number) {
                                         return each.line < number;
                                     });
    Span found;
    for (;; ++current) {
        if (longLine != longLines_.end() && longLine->line == current) {
            found = longLine->span;
            ++longLine;
        } else {
            const qsizetype end = findLineEnd(text, at, size);
            found = Span {at, end, end < size ? end + lineEndLength(text, end, size) : size};
        }
        if (current == line)
            break;
        at = found.next;
    }
    lastLine_ = line;
    lastSpan_ = found;
    return found;
}

qsizetype LineIndex::lineLength(qsizetype line) const {
    const Span found = span(line);
    return found.end - found.start;
}

QString LineIndex::text(TextPosition from, TextPosition to) const {
    return plainText(bytes_, byteOffset(from), byteOffset(to));
}

QString LineIndex::plainText(const QByteArray& bytes, qsizetype start, qsizetype end) {
    QString text;
    text.reserve(end - start);
    const char* data = bytes.constData();
    for (qsizetype at = start; at < end;) {
        const qsizetype lineEnd = findLineEnd(data, at, end);
        appendUtf8(text, data + at, lineEnd - at, nullptr);
        if (lineEnd == end)
            break;
        text += u'\n';
        // Past end the bytes may still be arriving.
        at = lineEnd + lineEndLength(data, lineEnd, end);
    }
    return text;
}

const LineIndex::LongLine* LineIndex::longLine(qsizetype line) const {
    const auto found = std::lower_bound(longLines_.begin(), longLines_.end(), line,
                                        [](const LongLine& each, qsizetype number) {
                                            return each.line < number;
                                        });
    return found != longLines_.end() && found->line == line ? &*found : nullptr;
}

qsizetype LineIndex::blockStart(qsizetype block) const {
    return block == 0 ? textStart_ : blockStarts_[size_t(block - 1)];
}

qsizetype LineIndex::chunkStart(const LongLine& line, qsizetype chunk) const {
    const qsizetype length = line.span.end - line.span.start;
    return utf8CharStart(bytes_.constData() + line.span.start, std::min(length, chunk * chunkBytes), length);
}

void LineIndex::countChunks(const LongLine& line, qsizetype upTo) const {
    const qsizetype chunks = (line.span.end - line.span.start) / chunkBytes + 1;
    upTo = std::min(upTo, chunks);
    std::vector<qsizetype>& units = line.chunkUnits;
    if (units.empty())
        units.push_back(0);
    const char* data = bytes_.constData() + line.span.start;
    while (qsizetype(units.size()) <= upTo) {
        const qsizetype chunk = qsizetype(units.size()) - 1;
        const qsizetype from = chunkStart(line, chunk);
        units.push_back(units.back() + utf16Length(data + from, chunkStart(line, chunk + 1) - from));
    }
}

qsizetype LineIndex::unitsBefore(qsizetype line, qsizetype column) const {
    const LongLine* kept = longLine(line);
    if (!kept)
        return utf16Length(lineData(line), column);
    // A chunk starts at its multiple of 64 KiB or a few bytes before it, never after.
    const qsizetype chunk = column / chunkBytes;
    countChunks(*kept, chunk);
    const qsizetype from = chunkStart(*kept, chunk);
    return kept->chunkUnits[size_t(chunk)] +
           utf16Length(bytes_.constData() + kept->span.start + from, column - from);
}

const std::vector<qsizetype>& LineIndex::plainLineStarts(qsizetype block) const {
    if (block == plainBlock_)
        return plainLineStarts_;
    plainBlock_ = -1;
    plainLineStarts_.clear();
    qsizetype start = plainStart(block * blockLines);
    const qsizetype last = std::min(count_, (block + 1) * blockLines);
    for (qsizetype line = block * blockLines; line < last; ++line) {
        plainLineStarts_.push_back(start);
        start += plainLineLength(line) + 1;
    }
    plainLineStarts_.push_back(start);
    plainBlock_ = block;
    return plainLineStarts_;
}

qsizetype LineIndex::plainStart(qsizetype line) const {
    const qsizetype block = line / blockLines;
    if (line % blockLines != 0)
        return plainLineStarts(block)[size_t(line % blockLines)];
    if (plainBlockStarts_.empty())
        plainBlockStarts_.push_back(0);
    while (qsizetype(plainBlockStarts_.size()) <= block) {
        // A block is counted in one piece: every line end is one unit in UTF-16 already, but CR LF.
        const qsizetype built = qsizetype(plainBlockStarts_.size());
        const qsizetype from = blockStart(built - 1);
        const qsizetype to = blockStart(built);
        const char* data = bytes_.constData();
        qsizetype pairs = 0;
        for (const char* at = data + from;
             (at = static_cast<const char*>(std::memchr(at, '\r', size_t(data + to - at)))); ++at)
            pairs += at + 1 < data + to && at[1] == '\n';
        plainBlockStarts_.push_back(plainBlockStarts_.back() - pairs + utf16Length(data + from, to - from));
    }
    return plainBlockStarts_[size_t(block)];
}

qsizetype LineIndex::plainLength() const {
    if (plainLength_ < 0) {
        const qsizetype last = count_ - 1;
        plainLength_ = plainStart(last) + plainLineLength(last);
    }
    return plainLength_;
}

TextPosition LineIndex::plainPosition(qsizetype offset) const {
    // Knowing the length builds the start of every block.
    offset = std::clamp<qsizetype>(offset, 0, plainLength());
    const auto below = [](const std::vector<qsizetype>& starts, qsizetype value) {
        return qsizetype(std::upper_bound(starts.begin(), starts.end(), value) - starts.begin()) - 1;
    };
    // The last block's start is that of the line after the last, when the text ends in a full block.
    const qsizetype block = std::min(below(plainBlockStarts_, offset), (count_ - 1) / blockLines);
    const std::vector<qsizetype>& starts = plainLineStarts(block);
    const qsizetype line = block * blockLines + std::min(below(starts, offset), qsizetype(starts.size()) - 2);
    const qsizetype units = offset - starts[size_t(line % blockLines)];
    const Span found = span(line);
    const char* data = bytes_.constData() + found.start;
    const qsizetype length = found.end - found.start;
    const LongLine* kept = longLine(line);
    if (!kept)
        return TextPosition {line, utf8Advance(data, length, units)};
    countChunks(*kept, length / chunkBytes + 1);
    const qsizetype chunk = below(kept->chunkUnits, units);
    const qsizetype from = chunkStart(*kept, std::min(chunk, qsizetype(kept->chunkUnits.size()) - 2));
    const qsizetype before =
        kept->chunkUnits[size_t(std::min(chunk, qsizetype(kept->chunkUnits.size()) - 2))];
    return TextPosition {line, from + utf8Advance(data + from, length - from, units - before)};
}

} // namespace toolkit
