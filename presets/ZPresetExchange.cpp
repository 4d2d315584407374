// The online preset exchange: one preset of the user's submitted, and the
// presets the service offers for the class downloaded into the folder
// "ONLINE EXCHANGE" when they are newer than the last exchange.

#include <cstdint>
#include <limits>
#include <memory>

#include "base/ZDateTime.h"
#include "base/ZException.h"
#include "base/ZFormatter.h"
#include "gui/controls/ZMessageBox.h"
#include "gui/dialogs/ZProgressDialog.h"
#include "gui/system/ZGlobalSettings.h"
#include "io/ZFile.h"
#include "io/ZFileStream.h"
#include "io/ZHTTPStream.h"
#include "io/ZHexStream.h"
#include "io/ZMemoryStream.h"
#include "io/ZModule.h"
#include "presets/ZPresetManagerWindow.h"
#include "presets/ZPresetTree.h"

using namespace preset_tree;

namespace {

const ZHashedName kEMail("EMail");
const ZHashedName kPresetID("PresetID");
const ZHashedName kTimestamp("Timestamp");

constexpr int32_t kErrorLines = 40;
constexpr double kProgressSteps = 3;

const char kAlreadySubmitted[] =
    "<l1>You need to select your own new preset to submit via the online preset exchange!</l1><p><p>The "
    "selected preset has already been submitted or hasn't been created by yourself. You cannot submit the "
    "same preset more than once. The success of the online preset exchange program depends on the "
    "community being able and willing to create and share good presets.";
const char kSubmitQuestion[] =
    "<l2>You are going to submit the selected preset {0} via the online preset exchange system. Please make "
    "sure the preset follows the rules:</l2><p><p>- The preset needs to be created by yourself. You must not "
    "use a commercial preset you have obtained from some 3rd party for example.<p><p>- The preset must not "
    "be a complete garbage. Please do not submit some random nonsense just to test the feature for "
    "example.<p><p>- Please name your preset well. There may be a pretty large number of presets for some "
    "plugins. It is therefore necessary to name them well enough. The names don't need to make sense for "
    "creative causes for example, but names such as 'my preset' or '123' are generally just wrong.<p><p>"
    "<l2>Are you sure you want to proceed?";

// The three marks of a submission as they were before it: a submission the
// service did not accept must not leave the preset marked as submitted.
class SubmissionMarks {
public:
    // The preset must outlive this object, since the destructor writes to it. With a null preset,
    // as in a plain download, the object does nothing.
    explicit SubmissionMarks(ZXMLItem* preset) : preset_(preset) {
        if (!preset_) return;
        for (int32_t i = 0; i < 3; ++i) {
            const ZXMLAttribute* a = preset_->FindAttribute(Name(i));
            // Presence is kept apart from the value, because OnlineExchange goes by whether
            // kExchangeIndex exists: a mark that was absent has to be removed again, not set to an
            // empty value.
            had_[i] = a != nullptr;
            if (a) values_[i] = a->value;
        }
    }
    // Undoing is the default: a refusal by the service and an exception before the acceptance both
    // end here with kept_ still false.
    ~SubmissionMarks() {
        if (!preset_ || kept_) return;
        for (int32_t i = 0; i < 3; ++i)
            if (had_[i])
                preset_->SetAttribute(Name(i), values_[i]);
            else
                preset_->RemoveAttribute(Name(i));
    }
    SubmissionMarks(const SubmissionMarks&) = delete;
    SubmissionMarks& operator=(const SubmissionMarks&) = delete;
    void Keep() { kept_ = true; }

private:
    static const ZHashedName& Name(int32_t i) {
        return i == 0 ? kExchangeIndex : i == 1 ? kEMail : kPresetID;
    }

    ZXMLItem* preset_;
    bool had_[3] = {};
    ZVariant values_[3];
    bool kept_ = false;
};

// The preset as compressed XML text in hexadecimal, for the form.
ZString EncodePreset(const ZXMLItem& preset) {
    ZMemoryStream text;
    // The XML goes through the hex stream into text, two digits a byte, so the limit below is on
    // the hexadecimal length: the compressed data may be at most half of kMaxExchangeText.
    ZHexStream hex(&text);
    preset.SaveXML(hex, true, false);
    if (text.GetSize() > ZPresetManager::kMaxExchangeText)
        throw ZException(
            ZString("Sorry, your presets exceed the maximum size. Please do not include any audio "
                    "or other huge data in your settings."));
    return ZStream::ReadAllText(text, true);
}

// One step of the dialog: a cancel ends the exchange here.
void Advance(ZProgressDialog& progress) {
    progress.CheckCancelled();
    progress.SetProgress(progress.GetValue(0) + 1, 0, true);
}

void WriteLogLine(ZStream& log, const ZString& line) {
    WriteStringTo(line + "\r\n", log, false);
}

} // namespace

ZString ZPresetManager::GetExchangeAddress() {
    ZString address = GlobalSettings().makerWebAddress;
    // Trailing slashes are removed until none is left, so that the path below follows with exactly
    // one: an address ending in "//" loses both.
    while (!address.IsEmpty() && address.CharAt(address.Length() - 1) == '/')
        address = address.Left(address.Length() - 1);
    return address + "/zonlinepresetexchangev11.php";
}

ZPresetManager::ExchangeReply ZPresetManager::AddExchangedPresets(ZXMLItem& folder, ZStream& lines,
                                                                  int64_t after, ZStream* log) {
    ExchangeReply result;
    ZString line;
    for (int32_t position = 0; ZStream::ReadTextLine(lines, line);) {
        line = line.Trimmed();
        if (line.IsEmpty()) continue;
        // Blank lines take no number; every other line does, even one that fails or is skipped, so
        // the number in the log is the preset's place in the reply, counted from 0.
        const int32_t index = position++;
        try {
            ZMemoryStream bytes;
            ZStream::WriteHex(bytes, line);
            bytes.Seek(0, 0);
            ZXMLItem loaded;
            loaded.Load(bytes);
            const ZDateTime sent = ZDateTime::FromText(loaded.GetAttributeText(kExchangeIndex));
            // Only a preset stamped later than the last exchange is taken; an equal time counts as
            // already downloaded. With after at 1000, a preset at 1000 is skipped and one at 1001
            // is added.
            if (sent.ToMicroseconds() <= after) {
                ++result.already;
                continue;
            }
            if (log) {
                WriteLogLine(*log, ZFormatter(ZString("PRESET {0}, {1}, src = {2}"))
                                       .Arg(index)
                                       .Arg(loaded.GetAttributeText(kPresetID))
                                       .Arg(loaded.GetAttributeText(kEMail))
                                       .Text());
                WriteLogLine(*log, line);
                WriteLogLine(*log, ZString());
            }
            ZXMLItem* added = folder.AddSubItem(loaded.GetName());
            added->CopyFrom(loaded);
            // The sender's favourite mark is not carried over into this user's store.
            added->RemoveAttribute(kFavourite);
            ++result.added;
        } catch (const ZException& e) {
            // An error costs only its own line; the loop goes on with the next one.
            result.errors.Append(e.GetMessage());
            result.errors.Append(ZString("\n"));
        }
    }
    return result;
}

int32_t ZPresetManager::OnlineExchange(ZXMLItem* preset, ZControl* parent) {
    if (!HasStore()) return 0;
    // Downloaded presets carry kExchangeIndex too, as AddExchangedPresets copies it with them, so
    // neither they nor the user's submitted ones can be sent.
    if (preset && preset->FindAttribute(kExchangeIndex)) {
        ShowErrorMessage(parent, MessageMarkup(ZString::FromNarrow(kAlreadySubmitted)));
        return 0;
    }
    if (preset && !AskQuestion(parent, MessageMarkup(ZFormatter(ZString::FromNarrow(kSubmitQuestion))
                                                         .Arg(preset->GetAttributeText(kName))
                                                         .Text())))
        return 0;
    // Made before RunExchange sets the marks, so it records the earlier state; it also outlives
    // the try block, so an exception is undone as well.
    SubmissionMarks marks(preset);
    try {
        return RunExchange(preset, parent, [&marks] { marks.Keep(); });
    } catch (const ZException& e) {
        ShowErrorMessage(parent, MessageText(e.GetMessage()));
        return 0;
    }
}

int32_t ZPresetManager::RunExchange(ZXMLItem* preset, ZControl* parent,
                                    const std::function<void()>& accepted) {
    // Taken before the request and used for the preset's mark, the form and the folder's stamp. A
    // preset stamped while this exchange runs is thus still newer than the folder's stamp at the
    // next one.
    const ZString timestamp = ZDateTime::NowUniversal().ToText();
    // Nothing here asks the user for an address: it goes out empty.
    ZString presetText;
    if (preset) {
        // The marks are set before encoding because they travel inside the preset's text;
        // AddExchangedPresets reads the same attributes from the presets it receives.
        preset->SetAttribute(kExchangeIndex, ZVariant(timestamp));
        preset->SetAttribute(kEMail, ZVariant(ZString()));
        preset->SetAttribute(kPresetID, ZVariant(className));
        presetText = EncodePreset(*preset);
    }

    ZProgressDialog progress(parent, ZCaptionPtr(ZString("Performing online preset exchange")), 0,
                             kProgressSteps, 0, true, 1, ZString());
    progress.Show();
    ZString host, path;
    uint16_t port = 80;
    ZHTTPStream::SplitURL(GetExchangeAddress(), host, path, port);
    // A plain download sends the same command with an empty preset text; submitting and
    // downloading share one request.
    const ZHTTPFieldList fields{{ZString("id"), className},
                                {ZString("cmd"), ZString("submit")},
                                {ZString("preset"), presetText},
                                {ZString("timestamp"), timestamp},
                                {ZString("email"), ZString()}};
    ZHTTPStream http;
    http.OpenPost(host, path, &fields, port);
    Advance(progress);
    http.SendRequest(1);

    // The first line alone decides. Without OK the rest is error text, shown up to kErrorLines
    // lines, and the plain return leaves accepted uncalled, so SubmissionMarks puts the earlier
    // state back.
    const ZString first = ZStream::ReadRequiredLine(http).Trimmed();
    if (!first.EqualsNoCase(ZString("OK"))) {
        ZString text = first;
        text.Append(ZString("\n"));
        text.Append(ZStream::ReadLines(http, kErrorLines));
        http.Close();
        progress.Hide();
        ShowErrorMessage(parent,
                         MessageText(ZString("Online Preset Exchange server reported an error:\n\n") + text));
        return 0;
    }
    // Called before the reply is read: the service has accepted the preset, so a later failure or
    // cancel must not take its marks away.
    accepted();
    ZMemoryStream reply;
    // One byte more than allowed is asked for, so a reply that is too long shows as a size above
    // the limit. Copying just the limit would cut it unnoticed. A reply of exactly the limit
    // passes.
    CopyStream(http, reply, kMaxExchangeReply + 1);
    http.Close();
    if (reply.GetSize() > kMaxExchangeReply)
        throw ZException(ZString("The reply of the online preset exchange is larger than 64 MiB."));
    reply.Seek(0, 0);
    Advance(progress);

    ZXMLItem* folder = presets.GetOrAddSubItemWithAttribute(ZString("Directory"), kFolderName,
                                                            ZVariant(ZString("ONLINE EXCHANGE")));
    // Without a stamp from an earlier exchange the limit is the lowest value there is, so a first
    // exchange does not skip presets for their age.
    int64_t after = std::numeric_limits<int64_t>::min();
    if (folder->FindAttribute(kTimestamp))
        after = ZDateTime::FromText(folder->GetAttributeText(kTimestamp)).ToMicroseconds();
    // Set only after the old stamp was read into after; done earlier, it would make the presets
    // sent since the last exchange look old.
    folder->SetAttribute(kTimestamp, ZVariant(timestamp));

    std::unique_ptr<ZFileStream> log;
    if (FileExists(ZModule::GetDataPath_File_User(ZString("DEBUG.xml"), false))) {
        try {
            log = std::make_unique<ZFileStream>(
                ZModule::GetDataPath_File_User(ZString("OnlinePresetExchangeLog.txt"), false), 6);
        } catch (const ZException&) {
            log.reset(); // the exchange goes on without its log
        }
    }
    const ExchangeReply result = AddExchangedPresets(*folder, reply, after, log.get());
    // Closes the log file before the store is saved and the messages wait for the user.
    log.reset();

    Advance(progress);
    if (result.added > 0) Save();
    Advance(progress);
    progress.Hide();

    // Errors and the outcome come as separate messages, since some lines can fail while others are
    // added. Error text goes through MessageText, the program's own tagged text through
    // MessageMarkup.
    if (!result.errors.IsEmpty())
        ShowInformation(parent, MessageText(ZString("There have been errors:\n\n") + result.errors));
    if (result.added > 0)
        ShowInformation(parent, MessageMarkup(ZFormatter(ZString("<l1>Preset download has successfully been "
                                                                 "finished.</l1><p><p>{0} new presets have "
                                                                 "been added to the folder ONLINE EXCHANGE. "
                                                                 "{1} presets have already been downloaded "
                                                                 "previously."))
                                                  .Arg(result.added)
                                                  .Arg(result.already)
                                                  .Text()));
    else
        ShowInformation(parent,
                        MessageMarkup(ZString("<l1>Preset download has successfully been finished.</l1>"
                                              "<p><p>No new presets are currently available in the "
                                              "online preset exchange database.")));
    return result.added;
}

// --- The window's buttons ---

void ZPresetManagerWindow::OnSubmitPreset() {
    Changing([&] {
        ZXMLItem* preset = GetCurrentListPreset();
        if (!preset) return;
        // A submission also downloads, so the tree is refreshed afterwards here too; with nothing
        // selected the handler returns before either.
        manager->OnlineExchange(preset, this);
        RefreshTree();
    });
}

void ZPresetManagerWindow::OnDownloadPresets() {
    Changing([&] {
        // A null preset skips the check for an earlier submission and the question to the user.
        manager->OnlineExchange(nullptr, this);
        RefreshTree();
    });
}
