#include "device/BookExchange.h"

#include "device/Protocol.h"
#include "device/Session.h"

namespace kzr::device {

void openBookDownload(InstrumentSession &session, int book)
{
    session.send(cmdRefStart(book));
    session.delay(BookOpenPauseMs);
    session.send(cmdRefDone());
    session.delay(BookOpenPauseMs);
}

void closeBookDownload(InstrumentSession &session, int book)
{
    session.send(cmdRefStart(book));
    session.delay(BookOpenPauseMs);
    session.send(cmdRefDone());
    session.delay(BookClosePauseMs);
    session.send(cmdRefDone());
}

void downloadReference(InstrumentSession &session, int book, int ref, const BookRow &row,
                       bool locked, const Progress &progress)
{
    const auto report = [&](int step) {
        if (progress)
            progress(3 * ref + step);
    };
    if (!holdsReference(row))
        return;
    if (!session.sendAndWait(refNameLine(book, ref, row[ColName], row[ColDescr]), AwaitRefName))
        return;
    report(1);
    if (!session.sendAndWait(refColourLine(book, ref, row, locked), AwaitRefColour))
        return;
    report(2);
    if (session.sendAndWait(refDensityLine(book, ref, row), AwaitRefDensity))
        report(3);
}

std::optional<ReferenceRecord> uploadReference(InstrumentSession &session, int book, int ref)
{
    if (!session.sendAndWait(cmdRefGet(book, ref), AwaitRefGet))
        return std::nullopt;
    return decodeReferenceReply(session.response);
}

bool downloadIsoEntry(InstrumentSession &session, int k, const IsoFields &cells)
{
    return session.sendAndWait(isoPutLine(k, cells), AwaitIsoPut);
}

std::optional<IsoRecord> uploadIsoEntry(InstrumentSession &session, int k)
{
    if (!session.sendAndWait(cmdIsoGet(k), AwaitIsoGet))
        return std::nullopt;
    return decodeIsoReply(k, session.response);
}

bool resetReferences(InstrumentSession &session)
{
    return session.sendAndWait(cmdResetReferences(), AwaitResetReferences);
}

} // namespace kzr::device
