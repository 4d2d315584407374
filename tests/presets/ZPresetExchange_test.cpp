// The online preset exchange against a loopback server: the refusal of
// presets already exchanged, the question, the request's fields and
// headers, the reply rules (OK in any case, a refusal with its error lines,
// preset lines in any stored form, bad hexadecimal, an odd last digit, a
// line without "ExchangeIndex", a redirect, an empty reply, a reply past
// its limit), the exchange folder with its "Timestamp", only newer presets
// added, the marks of a refused submission put back, and the debug log.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/ZDateTime.h"
#include "base/ZRandom.h"
#include "gui/dialogs/ZProgressDialog.h"
#include "gui/system/ZGlobalSettings.h"
#include "gui/tree/ZWindows.h"
#include "io/ZHexStream.h"
#include "io/ZMemoryStream.h"
#include "presets/ZPresetManagerWindow.h"
#include "tests/presets/PresetWindowFixture.h"
#include "tests/support/TestHttpServer.h"
#include "tests/support/TestInput.h"

namespace presettest {
namespace {

using testsupport::HttpReply;
using testsupport::HttpRequestLog;
using testsupport::ModalAnswerer;
using testsupport::TestHttpServer;
using testsupport::Z;

// A preset element as a reply line: its stored form in hexadecimal.
std::string Line(const std::string& xml, bool zbx, bool compress) {
    ZXMLItem item;
    LoadText(item, xml);
    ZMemoryStream text;
    ZHexStream hex(&text);
    // Either writer sends its bytes through the hex stream, which puts them into the text stream
    // as digits. The two flags together give the four stored forms a reply line may have.
    if (zbx)
        item.SaveZBX(hex, compress);
    else
        item.SaveXML(hex, compress, false);
    return ZStream::ReadAllText(text, true).ToStdString();
}

// The index is the date and time by which the exchange tells new presets from old. The extra text
// is pasted in as it is, so it must be well-formed attributes.
std::string Preset(const std::string& name, const std::string& index, const std::string& extra = "") {
    return "<preset name=\"" + name + "\" ExchangeIndex=\"" + index +
           "\" PresetID=\"zenvelope\" EMail=\"a@b\" " + extra + "/>";
}

// Form fields in order, values %-decoded.
std::vector<std::pair<std::string, std::string>> Fields(const std::string& body) {
    std::vector<std::pair<std::string, std::string>> out;
    size_t start = 0;
    // Start may equal the size, so that a field after a closing "&" is still read. For "a=1&b="
    // (six characters) start goes 0, 4, 7 and the loop ends with two fields, the second holding an
    // empty value where "=" is last.
    while (start <= body.size()) {
        size_t end = body.find('&', start);
        if (end == std::string::npos) end = body.size();
        const std::string pair = body.substr(start, end - start);
        const size_t eq = pair.find('=');
        std::string value;
        for (size_t i = eq + 1; i < pair.size(); ++i) {
            if (pair[i] == '%' && i + 2 < pair.size() + 1) {
                // Two hexadecimal digits make one byte, "%3A" giving a colon. The step of two here
                // and the loop's own step pass over all three characters. A plus sign is left as
                // it is.
                value += (char)std::stoi(pair.substr(i + 1, 2), nullptr, 16);
                i += 2;
            } else {
                value += pair[i];
            }
        }
        out.emplace_back(pair.substr(0, eq), value);
        start = end + 1;
    }
    return out;
}

class PresetExchange : public PresetWindowTest {
protected:
    void SetUp() override {
        PresetWindowTest::SetUp();
        // The address is a global setting, so it is kept here and put back in TearDown. Otherwise
        // later tests would post to a server that no longer exists.
        savedAddress = GlobalSettings().makerWebAddress;
        GlobalSettings().makerWebAddress = Z(server.Url("/site/"));
    }
    void TearDown() override {
        GlobalSettings().makerWebAddress = savedAddress;
        PresetWindowTest::TearDown();
    }
    void Reply(const std::string& body) {
        // The body is captured by value because the handler runs during the exchange, long after
        // this call has returned. A handler added later for the same path takes its place.
        server.AddHandler("/site/zonlinepresetexchangev11.php", [body](const HttpRequestLog&) {
            HttpReply reply;
            reply.body = body;
            return reply;
        });
    }
    // Runs the exchange, answering the boxes: every question with Yes, and
    // keeping the texts of the information and error boxes.
    int32_t Exchange(ZXMLItem* preset) {
        ModalAnswerer answerer(*headless);
        // Four rounds are prepared so that an exchange may show several boxes of a kind. Steps
        // left over do no harm, since nothing here asks whether the answerer is done.
        for (int i = 0; i < 4; ++i) {
            // The text is read before End closes the box. Each question overwrites the one before,
            // so only the last is kept.
            answerer.Then("Question", ReadBox(question)).End("Question", kModalYes);
            // Information and error texts are appended, one entry for each box, so tests can check
            // how many appeared and in which order.
            answerer.Then("Information", [this](ZHeadlessWindowSystem& s, ZControl* w) {
                std::string text;
                ReadBox(text)(s, w);
                infos.push_back(text);
            });
            answerer.End("Information", 1);
            answerer.Then("Error", [this](ZHeadlessWindowSystem& s, ZControl* w) {
                std::string text;
                ReadBox(text)(s, w);
                errors.push_back(text);
            });
            answerer.End("Error", 1);
        }
        // Runs until the exchange is over, boxes included, and returns the number of presets
        // added.
        return presets->OnlineExchange(preset, window.get());
    }
    ZXMLItem* ExchangeFolder() {
        // Null as long as no exchange folder exists, which the tests use as proof that nothing was
        // added.
        return presets->GetPresets().FindSubItemWithAttribute(Z("Directory"), ZHashedName("Name"),
                                                              ZVariant(Z("ONLINE EXCHANGE")));
    }

    // A member of the fixture, so each test starts with a new server whose request count is zero.
    TestHttpServer server;
    ZString savedAddress;
    std::string question;
    std::vector<std::string> infos, errors;
};

TEST_F(PresetExchange, TheAddressJoinsTheMakersSiteWithOneSlash) {
    // One, no and two closing slashes must all lead to the same address.
    for (const char* site : {"http://h.example/", "http://h.example", "http://h.example//"}) {
        GlobalSettings().makerWebAddress = Z(site);
        EXPECT_EQ(ZPresetManager::GetExchangeAddress().ToStdString(),
                  "http://h.example/zonlinepresetexchangev11.php");
    }
}

TEST_F(PresetExchange, DownloadAddsNewerPresetsInEveryStoredFormWithoutFavourite) {
    UseStore("<zenvelopepresets><preset name=\"Mine\"/></zenvelopepresets>");
    // The status line has blanks around it and small letters, and the lines end in different ways,
    // with an empty line among them. The four presets cover XML and ZBX, each plain and
    // compressed, with indexes one second apart.
    Reply(" ok \n" + Line(Preset("Xml", "2024-01-02 10:00:00", "Favourite=\"1\""), false, false) + "\n\n" +
          Line(Preset("Xmlz", "2024-01-02 10:00:01"), false, true) + "\r\n" +
          Line(Preset("Zbx", "2024-01-02 10:00:02"), true, false) + "\n" +
          Line(Preset("Zbxz", "2024-01-02 10:00:03"), true, true) + "\n");
    EXPECT_EQ(Exchange(nullptr), 4);
    ZXMLItem* folder = ExchangeFolder();
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(Names(*folder), "Xml Xmlz Zbx Zbxz");
    // The first preset was sent with "Favourite", a mark that belongs to the sender, so it must be
    // gone from the copy.
    EXPECT_EQ(folder->GetFirstSubItem()->FindAttribute(ZHashedName("Favourite")), nullptr);
    EXPECT_EQ(ZDateTime::FromText(folder->GetAttributeText(ZHashedName("Timestamp"))).date.year >= 2024,
              true);
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_EQ(infos[0],
              "Preset download has successfully been finished.  4 new presets have been added to the "
              "folder ONLINE EXCHANGE. 0 presets have already been downloaded previously.");
    // Saved, with the folder at the end of the store.
    EXPECT_EQ(Stored(), "Mine ONLINE EXCHANGE{Xml Xmlz Zbx Zbxz}");

    // The same reply again: nothing newer.
    infos.clear();
    // The folder's "Timestamp" from the first run is now no older than any index in the reply, so
    // all four lines are passed over and the folder keeps its content.
    EXPECT_EQ(Exchange(nullptr), 0);
    EXPECT_EQ(Names(*ExchangeFolder()), "Xml Xmlz Zbx Zbxz");
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_NE(infos[0].find("No new presets are currently available"), std::string::npos);

    // The request: a POST of the five fields in order, to the service's path.
    const HttpRequestLog request = server.LastRequest();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/site/zonlinepresetexchangev11.php");
    EXPECT_EQ(request.Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(request.Header("Content-Length"), std::to_string(request.body.size()));
    const auto fields = Fields(request.body);
    ASSERT_EQ(fields.size(), 5u);
    EXPECT_EQ(fields[0], (std::pair<std::string, std::string>{"id", "zenvelope"}));
    EXPECT_EQ(fields[1], (std::pair<std::string, std::string>{"cmd", "submit"}));
    // A download uses the same "submit" command as a submission and differs in sending an empty
    // preset.
    EXPECT_EQ(fields[2], (std::pair<std::string, std::string>{"preset", ""}));
    EXPECT_EQ(fields[3].first, "timestamp");
    // Nineteen characters are the length of a full date and time, such as "2024-01-02 10:00:00":
    // ten, a blank and eight.
    EXPECT_EQ(fields[3].second.size(), 19u);
    EXPECT_EQ(fields[4], (std::pair<std::string, std::string>{"email", ""}));
}

TEST_F(PresetExchange, BadLinesAreReportedAndTheOthersAdded) {
    UseStore("<zenvelopepresets/>");
    // One digit too many after a complete preset. The line is still expected to load.
    std::string odd = Line(Preset("Odd", "2024-01-02 10:00:00"), false, false) + "A";
    // Four lines, two of them bad: "ZZ11" is not hexadecimal, and "NoIndex" has no date to
    // compare. Each adds its own error line, in the order of the reply, and the lines after it are
    // still handled.
    Reply("OK\nZZ11\n" + odd + "\n" + Line("<preset name=\"NoIndex\"/>", false, false) + "\n" +
          Line(Preset("Good", "2024-01-02 10:00:01"), true, true) + "\n");
    EXPECT_EQ(Exchange(nullptr), 2);
    EXPECT_EQ(Names(*ExchangeFolder()), "Odd Good");
    // The errors come in a box of their own, ahead of the usual closing message.
    ASSERT_EQ(infos.size(), 2u);
    EXPECT_EQ(infos[0], "There have been errors:\n\nInvalid character to be converted to a number.\nInvalid "
                        "datetime format.\n");
}

TEST_F(PresetExchange, ARefusalShowsTheServicesLinesAndPutsTheMarksBack) {
    UseStore("<zenvelopepresets><preset name=\"Mine\" gain=\"1\"/></zenvelopepresets>");
    std::string lines = "refused: too short\n";
    for (int i = 1; i <= 45; ++i)
        lines += "line " + std::to_string(i) + "\n";
    Reply(lines);
    ZXMLItem* mine = presets->GetPresets().GetFirstSubItem();
    // An earlier value, to tell putting back from removing. "EMail" must return to "old", while
    // the two marks that were not there before must vanish again.
    mine->SetAttribute(ZHashedName("EMail"), ZVariant(Z("old")));
    EXPECT_EQ(Exchange(mine), 0);
    EXPECT_NE(question.find("You are going to submit the selected preset Mine via"), std::string::npos);
    ASSERT_EQ(errors.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this checks how the text
    // begins.
    EXPECT_EQ(errors[0].rfind(
                  "Online Preset Exchange server reported an error:\n\nrefused: too short\n\nline 1\n", 0),
              0u);
    EXPECT_NE(errors[0].find("line 40"), std::string::npos);
    EXPECT_EQ(errors[0].find("line 41"), std::string::npos);
    // Not accepted: the preset is as it was.
    EXPECT_EQ(mine->FindAttribute(ZHashedName("ExchangeIndex")), nullptr);
    EXPECT_EQ(mine->FindAttribute(ZHashedName("PresetID")), nullptr);
    EXPECT_EQ(mine->GetAttributeText(ZHashedName("EMail")).ToStdString(), "old");
    // The submission carried them.
    const auto fields = Fields(server.LastRequest().body);
    ZMemoryStream bytes;
    // Turns the hexadecimal field back into bytes. The stream then stands at its end and must be
    // rewound before the preset is loaded.
    ZStream::WriteHex(bytes, Z(fields[2].second));
    bytes.Seek(0, 0);
    ZXMLItem sent;
    sent.Load(bytes);
    EXPECT_EQ(sent.GetAttributeText(ZHashedName("PresetID")).ToStdString(), "zenvelope");
    // The mark in the preset and the "timestamp" field carry the same text, so both come from one
    // reading of the time.
    EXPECT_EQ(sent.GetAttributeText(ZHashedName("ExchangeIndex")).ToStdString(), fields[3].second);
    // The old address was overwritten for the submission, matching an empty "email" field,
    // although the preset itself has it back by now.
    EXPECT_EQ(sent.GetAttributeText(ZHashedName("EMail")).ToStdString(), "");
}

TEST_F(PresetExchange, AnAcceptedSubmissionKeepsItsMarksAndComesBackAsACopy) {
    UseStore("<zenvelopepresets><preset name=\"Mine\" gain=\"1\"/></zenvelopepresets>");
    ZXMLItem* mine = presets->GetPresets().GetFirstSubItem();
    // The server hands the submitted preset straight back as a reply line, so it passes through
    // the same steps as any downloaded one.
    server.AddHandler("/site/zonlinepresetexchangev11.php", [](const HttpRequestLog& request) {
        HttpReply reply;
        const auto fields = Fields(request.body);
        reply.body = "OK\n" + fields[2].second + "\n";
        return reply;
    });
    EXPECT_EQ(Exchange(mine), 1);
    EXPECT_NE(mine->FindAttribute(ZHashedName("ExchangeIndex")), nullptr);
    // The name appears twice: the user's own preset at its old place and the copy in the exchange
    // folder.
    EXPECT_EQ(Stored(), "Mine ONLINE EXCHANGE{Mine}");
    // Once exchanged, a preset is refused without asking or sending.
    question.clear();
    const size_t sent = server.RequestCount();
    // The marks left by the accepted submission are what refuses the preset now. The unchanged
    // request count shows that the refusal comes before any connection.
    EXPECT_EQ(Exchange(mine), 0);
    EXPECT_TRUE(question.empty());
    EXPECT_EQ(server.RequestCount(), sent);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("You need to select your own new preset"), std::string::npos);
}

TEST_F(PresetExchange, TheOneRedirectIsFollowedAndAnEmptyReplyFails) {
    UseStore("<zenvelopepresets/>");
    server.AddRedirect("/site/zonlinepresetexchangev11.php", "/moved.php");
    server.AddHandler("/moved.php", [](const HttpRequestLog&) {
        HttpReply reply;
        reply.body = "OK\n" + Line(Preset("Moved", "2024-01-02 10:00:00"), false, false);
        return reply;
    });
    EXPECT_EQ(Exchange(nullptr), 1);
    // Replaces only the target's handler. The redirect stays, so the second exchange follows it
    // again and fails on reading the first line of an empty body.
    server.AddHandler("/moved.php", [](const HttpRequestLog&) { return HttpReply(); });
    EXPECT_EQ(Exchange(nullptr), 0);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Could not load a line from stream.");
}

TEST_F(PresetExchange, AReplyPastItsLimitIsRefused) {
    UseStore("<zenvelopepresets/>");
    testsupport::HttpFault endless;
    // Just past the limit, by 4096 bytes.
    endless.endlessBytes = ZPresetManager::kMaxExchangeReply + 4096;
    // The reply starts with a valid "OK" line, so its size alone can be the reason for the
    // refusal.
    endless.endlessPattern = "OK\n";
    server.SetFault("/site/zonlinepresetexchangev11.php", endless);
    EXPECT_EQ(Exchange(nullptr), 0);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "The reply of the online preset exchange is larger than 64 MiB.");
    EXPECT_EQ(ExchangeFolder(), nullptr);
}

TEST_F(PresetExchange, ATooLargePresetIsRefusedBeforeAnythingIsSent) {
    UseStore("<zenvelopepresets/>");
    ZXMLItem* big = presets->GetPresets().AddSubItem(Z("preset"));
    big->SetAttribute(ZHashedName("name"), ZVariant(Z("Big")));
    // Random bytes do not compress: more than 4 MiB of them.
    std::string noise(4200000, '\0');
    // A fixed seed gives the same bytes on every run. 4200000 is 5696 more than 4 MiB (4194304).
    uint64_t state = 1;
    for (char& c : noise)
        c = (char)StepRandom(state);
    big->SetValueData(noise.data(), (int64_t)noise.size(), false);
    // The server would accept the submission, so an error can come only from the check made before
    // sending.
    Reply("OK\n");
    EXPECT_EQ(Exchange(big), 0);
    EXPECT_EQ(server.RequestCount(), 0u);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("Sorry, your presets exceed the maximum size.", 0), 0u);
    // The refused preset must not keep a mark, or it would count as already exchanged on the next
    // try.
    EXPECT_EQ(big->FindAttribute(ZHashedName("ExchangeIndex")), nullptr);
}

TEST_F(PresetExchange, CancelInTheProgressDialogEndsTheExchangeWithItsMessage) {
    UseStore("<zenvelopepresets><preset name=\"Mine\"/></zenvelopepresets>");
    const std::string body = "OK\n" + Line(Preset("Xml", "2024-01-02 10:00:00"), false, false) + "\n";
    server.AddHandler("/site/zonlinepresetexchangev11.php", [this, body](const HttpRequestLog&) {
        // The GUI thread waits for this reply meanwhile: the user presses
        // Cancel, and the click waits for the dialog's next message round.
        for (ZControl* w : ZWindows::Get()->GetWindows())
            if (auto* progress = dynamic_cast<ZProgressDialog*>(w)) {
                headless->AdvanceTime(ModalAnswerer::kReactionMs);
                testsupport::TestInput(*headless, progress, testsupport::TestInput::Queued)
                    .ClickControl(progress->cancelButton);
            }
        // The reply is a good one with a new preset, so it is the cancelling and not a failed
        // request that ends the exchange.
        HttpReply reply;
        reply.body = body;
        return reply;
    });
    EXPECT_EQ(Exchange(nullptr), 0);
    // Exchange answers this question with Yes, which confirms the cancelling.
    EXPECT_EQ(question, "Are you sure that you want to cancel the operation?");
    EXPECT_EQ(errors, (std::vector<std::string>{"Processing has been cancelled."}));
    EXPECT_TRUE(infos.empty());
    // What the exchange had done in memory stays there; the file is not written.
    EXPECT_EQ(Stored(), "Mine");
    for (ZControl* w : ZWindows::Get()->GetWindows())
        EXPECT_EQ(dynamic_cast<ZProgressDialog*>(w), nullptr) << "the dialog went with the exchange";
}

TEST_F(PresetExchange, TheDebugLogListsTheAddedPresets) {
    UseStore("<zenvelopepresets/>");
    // The log is expected only with this file in the user folder, so it is written before the
    // exchange runs.
    WriteAt(presetHome.UserFile("DEBUG.xml"), "<debug/>");
    const std::string second = Line(Preset("Second", "2024-01-02 10:00:01"), false, false);
    // "First" is dated before the folder's "Timestamp" of 2024-01-01 and "Second" after it, so one
    // counts as already downloaded and one is added.
    Reply("OK\n\n" + Line(Preset("First", "2023-01-01 00:00:00"), false, false) + "\n" + second + "\n");
    // An exchange folder that already took the first one.
    ZXMLItem* folder = presets->GetPresets().AddSubItem(Z("Directory"));
    folder->SetAttribute(ZHashedName("Name"), ZVariant(Z("ONLINE EXCHANGE")));
    folder->SetAttribute(ZHashedName("Timestamp"), ZVariant(Z("2024-01-01 00:00:00")));
    EXPECT_EQ(Exchange(nullptr), 1);
    // Opened as binary so that the carriage returns reach the comparison.
    std::ifstream log(presetHome.UserFile("OnlinePresetExchangeLog.txt"), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    // "Second" is number 1 although it was the second preset in the reply: only added presets are
    // counted and logged. Its line is kept in the hexadecimal form received.
    EXPECT_EQ(text, "PRESET 1, zenvelope, src = a@b\r\n" + second + "\r\n\r\n");
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_NE(
        infos[0].find("1 new presets have been added to the folder ONLINE EXCHANGE. 1 presets have already"),
        std::string::npos);
}

TEST_F(PresetExchange, TheWindowsButtonsExchangeAndShowTheFolder) {
    UseStore("<zenvelopepresets><preset name=\"Mine\"/></zenvelopepresets>");
    Reply("OK\n" + Line(Preset("Theirs", "2024-01-02 10:00:00"), false, false) + "\n");
    Open();
    ModalAnswerer answerer(*headless);
    // The download button asks nothing and ends in one information box, so a single step is
    // enough.
    answerer.End("Information", 1);
    presetWindow->OnDownloadPresets();
    EXPECT_TRUE(answerer.Done());
    EXPECT_NE(Folder("ONLINE EXCHANGE"), nullptr);
    // Without a row, Submit does nothing.
    SelectFolder("ONLINE EXCHANGE");
    // Row 0 is the preset just downloaded. It carries the exchange marks, so submitting it brings
    // up the error box instead of a question.
    SelectRow(0);
    answerer.End("Error", 1);
    presetWindow->OnSubmitPreset();
    EXPECT_TRUE(answerer.Done());
}

} // namespace
} // namespace presettest
