// SPDX-FileCopyrightText: 2026 The Tovek developers
// SPDX-License-Identifier: MIT

#include "update/UpdateFeed.h"

#include <QTest>
#include <QTimeZone>

using namespace tovek;

namespace {

const QByteArray signature = QByteArray(64, 'x').toBase64();

QByteArray enclosure(const QByteArray &attributes = {})
{
    return "<enclosure kind=\"appimage\" url=\"https://tovek.test/a\" length=\"5\" "
           "architecture=\"x86_64\" digest=\""
        + signature + "\" signature=\"" + signature + "\" " + attributes + "/>";
}

QByteArray item(const QByteArray &content = enclosure())
{
    return "<item><version>1.2</version><description>Faster &amp; finer</description>" + content
        + "</item>";
}

QByteArray feed(const QByteArray &items, const QByteArray &date = "Fri, 07 Mar 2025 14:05:09 +0000")
{
    return "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>Tovek</title>"
           "<lastBuildDate>"
        + date + "</lastBuildDate>" + items + "</channel></rss>";
}

} // namespace

class TestUpdateFeed : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral(".*"))); }

    void readsAnItem()
    {
        const auto answer =
            readFeed(feed(item(enclosure() + "<minimumSystemVersion>2.36</minimumSystemVersion>")));
        const auto *read = std::get_if<UpdateFeed>(&answer);
        QVERIFY(read);
        QCOMPARE(read->date, QDateTime(QDate(2025, 3, 7), QTime(14, 5, 9), QTimeZone::utc()));
        QCOMPARE(read->items.size(), 1);
        const UpdateItem &first = read->items.first();
        QCOMPARE(first.versionText, QStringLiteral("1.2"));
        QVERIFY(first.version == Version::fromString(QStringLiteral("1.2")));
        QCOMPARE(first.notes, QStringLiteral("Faster & finer"));
        QVERIFY(first.minimumSystem == Version::fromString(QStringLiteral("2.36")));
        QCOMPARE(first.packages.size(), 1);
        QVERIFY(first.packages.first().kind == PackageKind::appImage);
        QCOMPARE(first.packages.first().url, QUrl(QStringLiteral("https://tovek.test/a")));
        QCOMPARE(first.packages.first().length, qint64(5));
        QCOMPARE(first.packages.first().signature, QByteArray(64, 'x'));
    }

    void passesOverWhatItDoesNotKnow()
    {
        const auto answer = readFeed(
            feed("<item/>" + item("<other><deep/></other>" + enclosure()) + "<new>thing</new>"));
        const auto *read = std::get_if<UpdateFeed>(&answer);
        QVERIFY(read);
        QCOMPARE(read->items.size(), 1);
    }

    void leavesOutPackagesThatAreWrong_data()
    {
        QTest::addColumn<QByteArray>("package");
        const auto row = [](const char *name, const QByteArray &from, const QByteArray &to) {
            QByteArray package = enclosure();
            QVERIFY(package.contains(from));
            QTest::newRow(name) << package.replace(from, to);
        };
        row("plain HTTP", "https:", "http:");
        row("a local file", "https://tovek.test/a", "file:///etc/passwd");
        row("no host", "https://tovek.test/a", "https:///a");
        row("a password", "https://tovek", "https://me:secret@tovek");
        row("another kind", "appimage", "exe");
        row("no length", "length=\"5\"", "");
        row("length 0", "length=\"5\"", "length=\"0\"");
        row("negative length", "length=\"5\"", "length=\"-5\"");
        row("a length that is none", "length=\"5\"", "length=\"many\"");
        row("too long", "length=\"5\"", "length=\"536870913\"");
        row("no signature", signature, "");
        row("a short signature", signature, QByteArray(63, 'x').toBase64());
        row("a long signature", signature, QByteArray(65, 'x').toBase64());
        row("a signature that is none", signature, signature.left(40) + "!!!!" + signature.mid(44));
    }
    void leavesOutPackagesThatAreWrong()
    {
        QFETCH(QByteArray, package);
        const auto answer = readFeed(feed(item(package)));
        QVERIFY(std::holds_alternative<FeedError>(answer));
        QVERIFY(std::get<FeedError>(answer) == FeedError::empty);
    }

    void acceptsTheLargestPackage()
    {
        const QByteArray package = enclosure().replace("\"5\"", "\"536870912\"");
        QVERIFY(std::holds_alternative<UpdateFeed>(readFeed(feed(item(package)))));
    }

    void refusesWhatIsNoFeed_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<FeedError>("error");
        QTest::newRow("nothing") << QByteArray() << FeedError::malformed;
        QTest::newRow("no XML") << QByteArray("hello") << FeedError::malformed;
        QTest::newRow("cut off") << feed(item()).chopped(10) << FeedError::malformed;
        QTest::newRow("a web page") << QByteArray("<html><body/></html>") << FeedError::malformed;
        QTest::newRow("no items") << feed({}) << FeedError::empty;
        QTest::newRow("no version") << feed(item().replace("1.2", "soon")) << FeedError::empty;
        QTest::newRow("an unclear system")
            << feed(item(enclosure() + "<minimumSystemVersion>new</minimumSystemVersion>"))
            << FeedError::empty;
        QTest::newRow("no date") << feed(item(), "yesterday") << FeedError::undated;
        QTest::newRow("entities") << "<!DOCTYPE rss [<!ENTITY a \"b\">]>" + feed(item()).mid(21)
                                  << FeedError::malformed;
        QTest::newRow("an unknown entity")
            << feed(item().replace("&amp;", "&a;")) << FeedError::malformed;
    }
    void refusesWhatIsNoFeed()
    {
        QFETCH(QByteArray, xml);
        QFETCH(FeedError, error);
        const auto answer = readFeed(xml);
        QVERIFY(std::holds_alternative<FeedError>(answer));
        QVERIFY(std::get<FeedError>(answer) == error);
    }

    void readsElementsEightDeep()
    {
        // rss, channel and item stand around them.
        const auto nested = [](int depth) {
            return item(enclosure() + QByteArray("<a>").repeated(depth)
                        + QByteArray("</a>").repeated(depth));
        };
        QVERIFY(std::holds_alternative<UpdateFeed>(readFeed(feed(nested(5)))));
        const auto answer = readFeed(feed(nested(6)));
        QVERIFY(std::holds_alternative<FeedError>(answer));
        QVERIFY(std::get<FeedError>(answer) == FeedError::tooDeep);
    }

    void readsAMegabyte()
    {
        const QByteArray start = feed(item());
        const QByteArray full = start + QByteArray(int(largestFeed - start.size()), '\n');
        QVERIFY(std::holds_alternative<UpdateFeed>(readFeed(full)));
        const auto answer = readFeed(full + '\n');
        QVERIFY(std::holds_alternative<FeedError>(answer));
        QVERIFY(std::get<FeedError>(answer) == FeedError::tooLarge);
    }

    void keepsAHundredItems()
    {
        const auto answer = readFeed(feed(item().repeated(101)));
        QVERIFY(std::holds_alternative<UpdateFeed>(answer));
        QCOMPARE(std::get<UpdateFeed>(answer).items.size(), 100);
    }
};

QTEST_APPLESS_MAIN(TestUpdateFeed)
#include "tst_UpdateFeed.moc"
