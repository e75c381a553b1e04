#pragma once

#include <QtGlobal>

namespace kzr::core {

// Calls visit(begin, end, next) for each line of text (a QString or QByteArray): the line's
// content is [begin, end), its terminator [end, next). CR, LF and CR LF each end a line; a
// final terminator does not start another, empty line.
template <typename Text, typename Visit> void forEachLine(const Text &text, Visit visit)
{
    const qsizetype size = text.size();
    qsizetype begin = 0;
    while (begin < size) {
        qsizetype end = begin;
        while (end < size && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        qsizetype next = end;
        if (next < size && text[next] == u'\r')
            ++next;
        if (next < size && text[next] == u'\n')
            ++next;
        visit(begin, end, next);
        begin = next;
    }
}

} // namespace kzr::core
