// An envelope editor documented through a real run: the envelope graph's
// layer opens its menu for the pass and the page gets the menu's section,
// while the introduction mode leaves the menu out.

#include <gtest/gtest.h>

#include <string>

#include "docgen/ZDocumentationGenerator.h"
#include "editors/graph/ZEnvelopeEditor.h"
#include "editors/graph/ZGraphEditor.h"
#include "envelope/ZEnvelope.h"
#include "io/ZMemoryStream.h"
#include "tests/docgen/DocumentationFixture.h"

namespace docgentest {
namespace {

class EnvelopeMenuDocumentation : public DocumentationTest {
protected:
    void SetUp() override {
        DocumentationTest::SetUp();
        run.Output = &out;
        run.ImagesFolder = testsupport::Z(images.Path());
        envelope.ResetToLine(0.0, 1.0);
        panel = new ZEnvelopeEditorPanel(window.get(), N("Shape"), &envelope, N("Shape"), 200, 0);
        window->SetHelp(N("<name>Shape window</name> edits a shape."));
        Picture(ZPoint{400, 400});
    }
    void TearDown() override {
        SetMode(0);
        DocumentationTest::TearDown();
    }
    std::string Written() const { return std::string((const char*)out.Data(), (size_t)out.Size()); }

    ZEnvelope envelope;
    ZEnvelopeEditorPanel* panel = nullptr;
    ZMemoryStream out;
    testsupport::TempFolder images;
    ZDocumentationGenerator run;
};

TEST_F(EnvelopeMenuDocumentation, TheGraphDocumentsItsMenuAndLeavesNoWindowOpen) {
    SetMode(1);
    ASSERT_NE(panel->graphEditor, nullptr);
    panel->graphEditor->Document(&run);
    const std::string text = Written();
    EXPECT_NE(text.find("Envelope graph menu"), std::string::npos) << text;
    EXPECT_NE(text.find("Locked"), std::string::npos) << text;
    // The menu was made only for the page and is gone again.
    EXPECT_EQ(FindControl(window.get(), "EnvelopeMenu"), nullptr);
    EXPECT_EQ(panel->layer.menuRequests, 1);
}

TEST_F(EnvelopeMenuDocumentation, TheIntroductionLeavesTheMenuOut) {
    SetMode(2);
    panel->graphEditor->Document(&run);
    EXPECT_EQ(Written().find("Envelope graph menu"), std::string::npos);
    EXPECT_EQ(panel->layer.menuRequests, 0);
}

} // namespace
} // namespace docgentest
