// The document template with a stand-in document and view: open success and failure,
// titles, the recent-file notice, several views, and deletion with the last view.
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>
#include <gtest/gtest.h>

#include "app/child_frame.h"
#include "app/doc_template.h"
#include "app/document.h"
#include "app/view.h"

namespace {

struct Counters {
    int documentsAlive = 0;
    int viewsAlive = 0;
    int initialUpdates = 0;
};

class FakeDocument : public CDocument {
public:
    FakeDocument(Counters& counters, bool opens) : m_counters(counters), m_opens(opens) { ++m_counters.documentsAlive; }
    ~FakeDocument() override { --m_counters.documentsAlive; }
    bool OnOpenDocument(const QString&) override { return m_opens; }

private:
    Counters& m_counters;
    bool m_opens;
};

class FakeView : public QWidget, public CView {
public:
    FakeView(CDocument* document, Counters& counters) : CView(document), m_counters(counters) {
        ++m_counters.viewsAlive;
    }
    ~FakeView() override { --m_counters.viewsAlive; }
    QWidget* Widget() override { return this; }
    void OnUpdate(CView*, long, void*) override { ++m_counters.initialUpdates; }

private:
    Counters& m_counters;
};

class Host : public DocTemplateHost {
public:
    QMdiArea* MdiArea() override { return &area; }
    void AddToRecentFileList(const QString& path) override { recent << path; }
    void OnOpenFailed(CDocument* document, const QString& path) override {
        failed << path;
        failedWhileInList = document->GetDocTemplate() != nullptr;
    }
    QMdiArea area;
    QStringList recent;
    QStringList failed;
    bool failedWhileInList = false;
};

class DocTemplateTest : public ::testing::Test {
protected:
    CMultiDocTemplate MakeTemplate(bool opens) {
        return CMultiDocTemplate(
            129, host, [this, opens] { return new FakeDocument(counters, opens); },
            [this](CDocument* document) { return new FakeView(document, counters); });
    }

    Counters counters;
    Host host;
};

TEST_F(DocTemplateTest, SuccessfulOpenRecordsThePathAndTitlesTheWindow) {
    CMultiDocTemplate docTemplate = MakeTemplate(true);
    CDocument* document = docTemplate.OpenDocumentFile(QStringLiteral("/music/song.s3m"));
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->GetPathName(), QStringLiteral("/music/song.s3m"));
    EXPECT_EQ(document->GetTitle(), QStringLiteral("song.s3m"));
    EXPECT_EQ(host.recent, QStringList{QStringLiteral("/music/song.s3m")});
    ASSERT_EQ(host.area.subWindowList().size(), 1);
    EXPECT_EQ(host.area.subWindowList().front()->windowTitle(), QStringLiteral("song.s3m"));
    EXPECT_EQ(counters.initialUpdates, 1);
}

TEST_F(DocTemplateTest, FailedOpenLeavesNoWindowNoDocumentAndNoRecentEntry) {
    CMultiDocTemplate docTemplate = MakeTemplate(false);
    EXPECT_EQ(docTemplate.OpenDocumentFile(QStringLiteral("/music/broken.s3m")), nullptr);
    EXPECT_TRUE(host.area.subWindowList().isEmpty());
    EXPECT_TRUE(docTemplate.Documents().empty());
    EXPECT_EQ(counters.documentsAlive, 0);
    EXPECT_EQ(counters.viewsAlive, 0);
    EXPECT_EQ(counters.initialUpdates, 0);
    EXPECT_TRUE(host.recent.isEmpty());
    // The host hears of the failure while the document can still say why.
    EXPECT_EQ(host.failed, QStringList{QStringLiteral("/music/broken.s3m")});
    EXPECT_TRUE(host.failedWhileInList);
}

TEST_F(DocTemplateTest, OpeningAnOpenFileAgainActivatesItsWindow) {
    CMultiDocTemplate docTemplate = MakeTemplate(true);
    CDocument* first = docTemplate.OpenDocumentFile(QStringLiteral("/music/a.s3m"));
    docTemplate.OpenDocumentFile(QStringLiteral("/music/b.s3m"));
    EXPECT_EQ(docTemplate.OpenDocumentFile(QStringLiteral("/music/a.s3m")), first);
    EXPECT_EQ(docTemplate.Documents().size(), 2u);
    EXPECT_EQ(counters.viewsAlive, 2);
}

TEST_F(DocTemplateTest, DocumentLivesUntilItsLastViewCloses) {
    // Both closing orders of two windows on one document.
    for (int closeFirst : {0, 1}) {
        CMultiDocTemplate docTemplate = MakeTemplate(true);
        CDocument* document = docTemplate.OpenDocumentFile(QStringLiteral("/music/song.s3m"));
        CChildFrame* second = docTemplate.CreateNewFrame(document);
        docTemplate.InitialUpdateFrame(second, document);
        QList<QMdiSubWindow*> windows = host.area.subWindowList(QMdiArea::CreationOrder);
        ASSERT_EQ(windows.size(), 2);
        EXPECT_EQ(windows[0]->windowTitle(), QStringLiteral("song.s3m:1"));
        EXPECT_EQ(windows[1]->windowTitle(), QStringLiteral("song.s3m:2"));

        delete windows[closeFirst];
        EXPECT_EQ(counters.documentsAlive, 1);
        EXPECT_EQ(docTemplate.Documents().size(), 1u);
        EXPECT_EQ(windows[1 - closeFirst]->windowTitle(), QStringLiteral("song.s3m"));

        delete windows[1 - closeFirst];
        EXPECT_EQ(counters.documentsAlive, 0);
        EXPECT_TRUE(docTemplate.Documents().empty());
    }
}

TEST_F(DocTemplateTest, CloseDocumentClosesEveryWindowOnIt) {
    CMultiDocTemplate docTemplate = MakeTemplate(true);
    CDocument* document = docTemplate.OpenDocumentFile(QStringLiteral("/music/song.s3m"));
    docTemplate.InitialUpdateFrame(docTemplate.CreateNewFrame(document), document);
    docTemplate.OpenDocumentFile(QStringLiteral("/music/other.s3m"));
    ASSERT_EQ(counters.viewsAlive, 3);

    document->OnCloseDocument();
    EXPECT_EQ(counters.viewsAlive, 1);
    EXPECT_EQ(counters.documentsAlive, 1);
    ASSERT_EQ(host.area.subWindowList().size(), 1);
    EXPECT_EQ(host.area.subWindowList().front()->windowTitle(), QStringLiteral("other.s3m"));

    docTemplate.CloseAllDocuments();
    EXPECT_EQ(counters.documentsAlive, 0);
    EXPECT_EQ(counters.viewsAlive, 0);
}

}  // namespace
