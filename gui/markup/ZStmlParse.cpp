// The parse of stml markup into a ZStmlDocument: the tag rules, the style
// stacks, the rows and cells, tag sets, and the attributes of each element.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/ZException.h"
#include "base/ZStringMap.h"
#include "gui/markup/ZNameTables.h"
#include "gui/markup/ZStmlDocument.h"
#include "io/ZMemoryStream.h"
#include "io/ZTextReader.h"
#include "values/ZNameLists.h"

// Builds a tree of paragraphs, rows, cells and blocks from markup text. Parse resets the working
// state and hands the document to the XML parser, whose text and tags arrive through OnText and
// OnElement. HandleTag then records the tag into an open tag set, changes the style stacks, or
// opens and closes rows and blocks; a name it doesn't know is replayed from the recorded sets,
// back through HandleTag. Two raw pointers steer the output: container, where new elements go and
// which is null between the cells of a row, and paragraph, the one being filled.
const char* const kStmlDefaultStyleSheet =
    "<tagset name=\"name\"><l1><cred></tagset><tagset name=\"shortcut\"><p><cgreen></tagset>"
    "<tagset name=\"shortcutnop\"><cgreen></tagset><tagset name=\"control\"><cgreen></tagset>"
    "<tagset name=\"value\"><cgreen></tagset><tagset name=\"reference\"><cred><i></tagset>"
    "<tagset name=\"symbol\"><cgreen></tagset><tagset name=\"example\"><i></tagset>"
    "<tagset name=\"range\"><cgreen></tagset><tagset name=\"module\"><b><cred></tagset>";

namespace {

// The order is part of the logic: HandleStyleTag compares against kNormal and kCblue and indexes
// its tables by offset, alignment is the distance from kLeft, and kTr to kLi is the range of the
// row tags. A new tag has to go into the right group, and at the same place in kTagNames.
enum Tag : int32_t {
    kB,
    kI,
    kS,
    kL1,
    kL2,
    kL3,
    kL4,
    kNormal, // fonts 1..7, 0
    kCd,
    kCred,
    kCgreen,
    kCblue,
    kC,
    kAlpha,
    kCi, // colours and inversion
    kLeft,
    kCenter,
    kRight,
    kJustify,
    kP,
    kHeader1,
    kHeader2,
    kTr,
    kTd,
    kLi,
    kImg,
    kHline,
    kRectangle,
    kIndicator,
    kSpacer,
    kTagCount
};

constexpr const char* kTagNames[kTagCount] = {
    "b",       "i",       "s",  "l1",    "l2", "l3",   "l4",     "normal",    "cd",        "cred",
    "cgreen",  "cblue",   "c",  "alpha", "ci", "left", "center", "right",     "justify",   "p",
    "header1", "header2", "tr", "td",    "li", "img",  "hline",  "rectangle", "indicator", "spacer"};

const ZNameLookupTable<kTagCount> kTags(kTagNames);

bool Is(const ZXMLAttribute& a, const char* name) {
    return a.name.name.EqualsNoCase(ZTextRef(name, (int32_t)std::strlen(name)));
}

ZString Text(const ZXMLAttribute& a) {
    return a.value.ToString();
}

int32_t Integer(const ZXMLAttribute& a) {
    return Text(a).ToInt();
}

// Fill and border alphas come through here, while the alpha of a line or of the alpha tag is
// decimal: 80 means 128 in fillalpha but 80 in a line's alpha.
uint32_t Hex(const ZXMLAttribute& a) {
    return (uint32_t)Text(a).ToIntInBase(16);
}

// "1,5" reads as 1.5; anything that is not a finite number as 0.
double Decimal(const ZXMLAttribute& a) {
    ZString t = Text(a);
    t.ReplaceChar(',', '.');
    const double v = t.ToDouble();
    return std::isfinite(v) ? v : 0;
}

template <class F> void ForEach(const ZXMLAttributeList& list, F&& f) {
    for (const ZXMLAttribute* a = list.First(); a; a = a->next)
        f(*a);
}

// The attributes every block may carry.
bool ReadBackground(ZStmlElement& e, const ZXMLAttribute& a) {
    if (Is(a, "invert"))
        e.invert = Integer(a) != 0;
    else if (Is(a, "fillalpha"))
        e.fillAlpha = (uint8_t)Hex(a);
    else if (Is(a, "fill"))
        e.fillColor = HexTextToColor(Text(a));
    else
        return false;
    return true;
}

void ReadParagraph(ZStmlParagraph& p, const ZXMLAttributeList& list) {
    ForEach(list, [&](const ZXMLAttribute& a) {
        if (Is(a, "singleline"))
            p.layoutFlags = Integer(a) ? (uint8_t)(p.layoutFlags | 0x10) : (uint8_t)(p.layoutFlags & ~0x10);
        else
            ReadBackground(p, a);
    });
}

void ReadRow(ZStmlRow& r, const ZXMLAttributeList& list) {
    ForEach(list, [&](const ZXMLAttribute& a) {
        if (Is(a, "height"))
            r.rowHeight = ReadStmlSize(Text(a));
        else if (Is(a, "padding"))
            r.padding = (int16_t)Integer(a);
        else if (Is(a, "cellspaces"))
            r.cellSpacing = (int16_t)Integer(a);
        else if (Is(a, "border"))
            r.border = (int16_t)Integer(a);
        else if (Is(a, "borderalpha"))
            r.borderAlpha = (uint8_t)Hex(a);
        else
            ReadBackground(r, a);
    });
}

void ReadCell(ZStmlCell& cell, const ZXMLAttributeList& list) {
    ForEach(list, [&](const ZXMLAttribute& a) {
        if (Is(a, "width"))
            cell.width = ReadStmlSize(Text(a));
        else if (Is(a, "valign"))
            cell.valign = GetVerticalAlignIndex(Text(a));
        else if (Is(a, "padding"))
            cell.padding = (int16_t)Integer(a);
        else if (Is(a, "autosize"))
            cell.autosize = (uint8_t)Integer(a) != 0;
        else if (Is(a, "border"))
            cell.border = (int16_t)Integer(a);
        else if (Is(a, "borderalpha"))
            cell.borderAlpha = (uint8_t)Hex(a);
        else
            ReadBackground(cell, a);
    });
}

// Size and placement, common to images, lines, rectangles and indicators.
bool ReadPlacement(ZStmlInlineElement& e, const ZXMLAttribute& a) {
    if (Is(a, "width"))
        e.width = ReadStmlSize(Text(a));
    else if (Is(a, "height"))
        e.heightRequest = ReadStmlSize(Text(a));
    else if (Is(a, "align"))
        e.halign = GetHorizontalAlignIndex(Text(a));
    else if (Is(a, "valign"))
        e.valign = GetVerticalAlignIndex(Text(a));
    else
        return false;
    return true;
}

// The first four characters, the first in the lowest byte.
int32_t ImageId(const ZString& text) {
    uint32_t id = 0;
    for (int32_t i = 0; i < std::min(4, text.Length()); ++i)
        id |= (uint32_t)(uint8_t)text[i] << (8 * i);
    return (int32_t)id;
}

void ReadImage(ZStmlImage& img, const ZXMLAttributeList& list) {
    // Each of the four names sets kind and id together, so when several are given the last one
    // read wins as a whole. The names id and number fill the same field: id "ab" equals number
    // 25185.
    ForEach(list, [&](const ZXMLAttribute& a) {
        if (ReadPlacement(img, a)) return;
        if (Is(a, "id"))
            img.kind = ZStmlImage::kById, img.id = ImageId(Text(a));
        else if (Is(a, "number"))
            img.kind = ZStmlImage::kById, img.id = Integer(a);
        else if (Is(a, "icon"))
            img.kind = ZStmlImage::kStdIcon, img.id = GetStdIconIndex(Text(a));
        else if (Is(a, "bitmap"))
            img.kind = ZStmlImage::kStdBitmap, img.id = GetStdBitmapIndex(Text(a));
    });
}

void ReadLine(ZStmlLine& line, const ZXMLAttributeList& list) {
    ForEach(list, [&](const ZXMLAttribute& a) {
        if (ReadPlacement(line, a)) return;
        if (Is(a, "size"))
            line.thickness = Integer(a);
        else if (Is(a, "color"))
            line.colorIndex = GetColorTargetIndex(Text(a));
        else if (Is(a, "alpha"))
            line.alpha = (uint8_t)Integer(a);
        else if (Is(a, "hspace"))
            line.hspace = Integer(a);
        else if (Is(a, "vspace"))
            line.vspace = Integer(a);
    });
}

void ReadRectangle(ZStmlRectangle& r, const ZXMLAttributeList& list) {
    ForEach(list, [&](const ZXMLAttribute& a) {
        if (ReadPlacement(r, a)) return;
        if (Is(a, "color"))
            r.color = HexTextToColor(Text(a));
        else if (Is(a, "bordercolor"))
            r.borderColor = HexTextToColor(Text(a));
    });
}

void ReadIndicator(ZStmlIndicator& r, const ZXMLAttributeList& list) {
    ForEach(list, [&](const ZXMLAttribute& a) {
        if (ReadPlacement(r, a)) return;
        if (Is(a, "color"))
            r.color = HexTextToColor(Text(a));
        else if (Is(a, "bordercolor"))
            r.borderColor = HexTextToColor(Text(a));
        else if (Is(a, "value"))
            r.value = Decimal(a);
        else if (Is(a, "min"))
            r.minimum = Decimal(a);
        else if (Is(a, "max"))
            r.maximum = Decimal(a);
        else if (Is(a, "middle"))
            r.middle = Decimal(a);
    });
}

template <class T> void Push(std::vector<T>& stack, T value) {
    stack.push_back(value);
}

// A pop keeps the last entry.
template <class T> void Pop(std::vector<T>& stack) {
    // The entry left at the bottom is the default from ResetParseState. ApplyRunStyle reads back()
    // of every stack without a check, so none may become empty.
    if (stack.size() > 1) stack.pop_back();
}

} // namespace

// An empty text gives the size as constructed. A text that doesn't start with a digit is looked up
// as a style metric name, which includes one with a leading minus sign. Otherwise the number is
// taken, and a percent sign anywhere in the text makes it a percentage.
ZStmlSize ReadStmlSize(const ZString& text) {
    ZStmlSize size;
    if (text.IsEmpty()) return size;
    const ZChar first = text[0];
    if (first < '0' || first > '9') {
        size.kind = ZStmlSize::kMetric;
        size.metric = GetStyleMetricIndex(text);
        return size;
    }
    size.value = text.ToInt();
    if (text.FindChar('%') >= 0) size.kind = ZStmlSize::kPercent;
    return size;
}

void ZStmlDocument::ResetParseState() {
    // The stacks start with one default entry each, which surplus closing tags can't remove.
    fonts.assign(1, -1);
    colorIndices.assign(1, -1);
    explicitColors.assign(1, ZColor(0));
    alphas.assign(1, 255);
    inverseCount = 0;
    container = this;
    paragraph = nullptr;
    rows.clear();
    ignoredRows = 0;
    recording = nullptr;
    alignment = 0;
    // Tag sets last for one parse: a set recorded by an earlier Parse is unknown to the next, and
    // a set works only for tags that come after its definition.
    tagSets.clear();
    replaying.clear();
    replayedTags = 0;
}

void ZStmlDocument::Parse(const ZString& markup) {
    // Clears the parse state but not the elements the document already holds; new ones are added
    // through container, which starts as the document itself.
    ResetParseState();
    ZMemoryStream stream;
    const ZBuffer bytes = markup.ToUTF8Buffer(false);
    stream.Write(bytes.Data(), bytes.Size());
    // Writing left the position at the end of the stream; the reader has to start at the first
    // byte.
    stream.Seek(0, kZSeekStart);
    ZTextReader reader(&stream, ZString("utf-8"), 4096);
    ZXMLTokenizer tokenizer(reader);
    ZXMLParser::Parse(*this, tokenizer);
}

bool ZStmlDocument::OnText(const ZString& text) {
    AppendText(text);
    return false;
}

void ZStmlDocument::AppendText(const ZString& text) {
    // Text directly inside a row but outside its cells has no place and is dropped.
    if (!container) return;
    if (!paragraph) NewParagraph();
    ZStmlRun& last = paragraph->runs.back();
    // Blanks and control characters are cut only at the start of a paragraph, while its single run
    // is still empty. "  a" becomes "a", and a text of blanks alone leaves the run empty, so the
    // next text is trimmed too. Once a second run exists, leading blanks are kept, as they
    // separate words across a style change.
    if (paragraph->runs.size() == 1 && last.text.IsEmpty()) {
        int32_t skip = 0;
        while (skip < text.Length() && text[skip] <= 32)
            ++skip;
        last.text.Append(skip ? text.Mid(skip, text.Length() - skip).Ref() : text.Ref());
        return;
    }
    last.text.Append(text.Ref());
}

bool ZStmlDocument::OnElement(const ZString& name, ZXMLAttributeList& attributes, bool isEnd) {
    HandleTag(name, attributes, isEnd);
    return false;
}

void ZStmlDocument::HandleTag(const ZString& name, const ZXMLAttributeList& attributes, bool closing) {
    // Tested before recording, or the closing tagset would itself be recorded and the set would
    // never end. For the same reason an opening tagset inside another starts a new set instead of
    // nesting.
    if (name.EqualsNoCase(ZTextRef("tagset"))) {
        if (closing) {
            recording = nullptr;
            return;
        }
        auto set = std::make_unique<ZStmlTagSet>();
        ForEach(attributes, [&](const ZXMLAttribute& a) {
            if (Is(a, "name")) set->name = Text(a);
        });
        // The pointer stays good when the vector grows, because the vector moves the owning
        // pointers and not the sets.
        recording = set.get();
        tagSets.push_back(std::move(set));
        return;
    }
    if (recording) {
        // The attributes are copied, since the set is replayed long after this call has returned.
        recording->tags.push_back({name, std::make_unique<ZXMLAttributeList>(attributes), closing});
        return;
    }
    const int32_t tag = kTags.Find(name.Ref());
    // Built-in names are found first, so a tag set named like one of them is never replayed. A
    // name that matches neither has no effect.
    if (tag < 0) {
        ReplayTagSets(name, closing);
        return;
    }
    if (HandleStyleTag(tag, attributes, closing)) {
        // Between cells the stacks still change, and the next run created takes the new style from
        // them.
        if (container) StartRun();
        return;
    }
    if (tag >= kTr && tag <= kLi)
        HandleRowTag(tag, attributes, closing);
    else
        HandleBlockTag(tag, attributes, closing);
}

// The tags that push or pop the style of the text; true when it was one.
bool ZStmlDocument::HandleStyleTag(int32_t tag, const ZXMLAttributeList& attributes, bool closing) {
    static constexpr int32_t kFonts[] = {1, 2, 3, 4, 5, 6, 7, 0};
    static constexpr int32_t kColors[] = {0, 2, 3, 4};
    if (tag <= kNormal) {
        closing ? Pop(fonts) : Push(fonts, kFonts[tag]);
    } else if (tag <= kCblue) {
        if (closing) {
            Pop(colorIndices), Pop(explicitColors);
        } else {
            // The two colour stacks are pushed and popped as a pair, so their tops belong to the
            // same tag.
            Push(colorIndices, kColors[tag - kCd]), Push(explicitColors, ZColor(0));
        }
    } else if (tag == kC) {
        if (closing) {
            Pop(colorIndices), Pop(explicitColors);
        } else {
            ForEach(attributes, [&](const ZXMLAttribute& a) {
                if (Is(a, "color")) Push(colorIndices, 0), Push(explicitColors, HexTextToColor(Text(a)));
            });
        }
    } else if (tag == kAlpha) {
        if (closing) {
            Pop(alphas);
        } else {
            // Pushed even without a value attribute, so that the closing tag has its own entry to
            // remove.
            uint8_t alpha = 255;
            ForEach(attributes, [&](const ZXMLAttribute& a) {
                if (Is(a, "value")) alpha = (uint8_t)Integer(a);
            });
            Push(alphas, alpha);
        }
    } else if (tag == kCi) {
        // An unmatched closing tag leaves the count at 0, as the stacks keep
        // their last entry.
        inverseCount = closing ? std::max(0, inverseCount - 1) : inverseCount + 1;
    } else {
        return false;
    }
    return true;
}

void ZStmlDocument::HandleBlockTag(int32_t tag, const ZXMLAttributeList& attributes, bool closing) {
    switch (tag) {
    case kLeft:
    case kCenter:
    case kRight:
    case kJustify:
    case kP:
        if (closing) {
            // Ends the paragraph without opening another; the next text or style tag creates one
            // when needed.
            paragraph = nullptr;
            return;
        }
        // Gives 0 for left, 1 for center, 2 for right and 3 for justify. Closing the tag doesn't
        // restore the former value, so a plain p takes the alignment set last.
        if (tag != kP) alignment = (uint8_t)(tag - kLeft);
        if (container) NewParagraphWith(attributes);
        return;
    case kHeader1:
    case kHeader2:
        if (closing) {
            // The font is popped before the new paragraphs are made, so they start in the outer
            // font. The first of the two stays empty as a gap, the second takes the text that
            // follows.
            Pop(fonts);
            if (container) StartRun();
            if (container) NewParagraph(), NewParagraph();
            return;
        }
        // With a paragraph already open, the first new one is the gap above the header. The header
        // font is pushed afterwards, so the gap keeps the outer font, and StartRun then restyles
        // the empty run of the second.
        if (paragraph && container) NewParagraphWith(attributes), NewParagraphWith(attributes);
        Push(fonts, tag == kHeader1 ? 4 : 5);
        if (container) StartRun();
        return;
    case kImg:
        if (closing || !container) return;
        {
            auto image = std::make_unique<ZStmlImage>();
            ReadImage(*image, attributes);
            AddInlineElement(std::move(image));
        }
        return;
    case kHline:
        if (closing || !container) return;
        {
            auto line = std::make_unique<ZStmlLine>();
            ReadLine(*line, attributes);
            AddBlock(std::move(line));
            // Text after the line starts a new paragraph below it. Rectangles and indicators leave
            // the paragraph open, and text after them continues it.
            paragraph = nullptr;
        }
        return;
    case kRectangle:
        if (closing || !container) return;
        {
            auto r = std::make_unique<ZStmlRectangle>();
            ReadRectangle(*r, attributes);
            AddBlock(std::move(r));
        }
        return;
    case kIndicator:
        if (closing || !container) return;
        {
            auto r = std::make_unique<ZStmlIndicator>();
            ReadIndicator(*r, attributes);
            AddBlock(std::move(r));
        }
        return;
    case kSpacer:
        // Passes through the trimming in AppendText, so a spacer at the start of a paragraph adds
        // nothing.
        AppendText(ZString(" "));
        return;
    default:
        return;
    }
}

void ZStmlDocument::HandleRowTag(int32_t tag, const ZXMLAttributeList& attributes, bool closing) {
    // Any row or cell tag ends the paragraph, or text would run on in the cell or block before it.
    paragraph = nullptr;
    if (tag == kTd) {
        if (rows.empty()) return;
        ZStmlRow& row = *rows.back();
        if (closing) {
            // From here to the next cell or the end of the row, text and blocks are dropped.
            if (!row.cells.empty()) container = nullptr;
            return;
        }
        row.cells.push_back(std::make_unique<ZStmlCell>());
        ReadCell(*row.cells.back(), attributes);
        container = row.cells.back().get();
        return;
    }
    if (closing) {
        // The closing tag of a row that had nowhere to go is dropped with it.
        if (ignoredRows > 0) {
            --ignoredRows;
            return;
        }
        if (rows.empty()) {
            if (tag == kLi) throw ZException(ZString(), ZString("Index out of range."), 0);
            return;
        }
        CloseRow();
        return;
    }
    // Inside a row between its cells a row has nowhere to go.
    if (!container) {
        // Counted so that its closing tag doesn't close the outer row. For tr, tr, closing tr, td
        // the count goes 0, 1, 0, and the cell still lands in the first row.
        ++ignoredRows;
        return;
    }
    if (tag == kLi) {
        OpenListItem(attributes);
        return;
    }
    auto row = std::make_unique<ZStmlRow>();
    ReadRow(*row, attributes);
    // The raw pointer is taken before ownership moves to the container; rows is just the path of
    // open rows, innermost last.
    rows.push_back(row.get());
    container->Add(std::move(row));
    container = nullptr;
}

// Goes back to the cell that held the closed row, or to the document after the outermost one. A
// nested row can open only inside a cell, so that cell is the last of the enclosing row.
void ZStmlDocument::CloseRow() {
    rows.pop_back();
    if (rows.empty())
        container = this;
    else
        container = rows.back()->cells.empty() ? nullptr : rows.back()->cells.back().get();
}

// Builds a list item as a row of two cells, a self-sizing one with the bullet and one for the
// text. It joins rows like any other row, so CloseRow ends it too.
void ZStmlDocument::OpenListItem(const ZXMLAttributeList& attributes) {
    int32_t size = 2;
    ForEach(attributes, [&](const ZXMLAttribute& a) {
        if (Is(a, "size")) size = Integer(a);
    });
    auto row = std::make_unique<ZStmlRow>();
    auto bulletCell = std::make_unique<ZStmlCell>();
    bulletCell->autosize = true;
    bulletCell->valign = ZStmlCell::kCenter;
    auto bullet = std::make_unique<ZStmlImage>();
    bullet->kind = ZStmlImage::kStdIcon;
    // Size 1 gives icon 89, size 2 or no size 90, and any other number 91.
    bullet->id = size == 1 ? 89 : size == 2 ? 90 : 91;
    bullet->valign = ZStmlInlineElement::kCenter;
    bulletCell->Add(std::move(bullet));
    row->cells.push_back(std::move(bulletCell));
    row->cells.push_back(std::make_unique<ZStmlCell>());
    ZStmlCell* text = row->cells.back().get();
    rows.push_back(row.get());
    container->Add(std::move(row));
    container = text;
}

void ZStmlDocument::ReplayTagSets(const ZString& name, bool closing) {
    // Sets are looked up by index: a replay may record nothing, but the list
    // must not be walked by iterators while tags are handled.
    for (size_t i = 0; i < tagSets.size(); ++i) {
        ZStmlTagSet* set = tagSets[i].get();
        if (!set->name.EqualsNoCase(name.Ref())) continue;
        if ((int32_t)replaying.size() >= kMaxReplayDepth) return;
        // Skips a set that is already running, so a set that names itself, directly or through
        // others, can't recurse.
        if (std::find(replaying.begin(), replaying.end(), set) != replaying.end()) continue;
        Replay(*set, closing);
    }
}

void ZStmlDocument::Replay(ZStmlTagSet& set, bool closing) {
    replaying.push_back(&set);
    const int32_t n = (int32_t)set.tags.size();
    for (int32_t k = 0; k < n; ++k) {
        // Closing walks the set backwards and turns each opening tag into its closing one: a set
        // of p, cgreen opens in that order, then closes cgreen before p.
        const ZStmlTagSet::Tag& t = set.tags[closing ? n - 1 - k : k];
        if (closing && t.closing) continue;
        // The count runs over the whole parse and not per set. Sets that name other sets several
        // times multiply with each level, which the depth limit alone wouldn't hold down. Once the
        // limit is reached, further replays do nothing.
        if (replayedTags >= kMaxReplayedTags) break;
        ++replayedTags;
        HandleTag(t.name, *t.attributes, closing ? true : t.closing);
    }
    replaying.pop_back();
}

// Needs a non-null container, which the callers check.
ZStmlParagraph* ZStmlDocument::NewParagraph() {
    auto p = std::make_unique<ZStmlParagraph>();
    // Alignment sits in the low bits and 0x10 marks a single line: right-aligned and single-line
    // is 2 | 0x10 = 0x12.
    p->layoutFlags = (uint8_t)(alignment | (singleLine ? 0x10 : 0));
    // A paragraph has at least one run from the start; AppendText, StartRun and ApplyRunStyle use
    // runs.back() unchecked.
    p->runs.emplace_back();
    paragraph = p.get();
    container->Add(std::move(p));
    ApplyRunStyle();
    return paragraph;
}

void ZStmlDocument::NewParagraphWith(const ZXMLAttributeList& attributes) {
    ReadParagraph(*NewParagraph(), attributes);
}

void ZStmlDocument::StartRun() {
    if (!paragraph) NewParagraph();
    // An empty last run is restyled instead of followed by another, so several style tags in a row
    // leave one run and no empty ones between.
    if (!paragraph->runs.back().text.IsEmpty()) paragraph->runs.emplace_back();
    ApplyRunStyle();
}

void ZStmlDocument::ApplyRunStyle() {
    ZStmlRun& run = paragraph->runs.back();
    run.font = fonts.back();
    run.colorIndex = colorIndices.back();
    run.explicitColor = explicitColors.back();
    run.alpha = alphas.back();
    run.inverse = inverseCount > 0;
}

void ZStmlDocument::AddInlineElement(std::unique_ptr<ZStmlInlineElement> element) {
    StartRun();
    ZStmlRun& run = paragraph->runs.back();
    // The blank stands for the element in the text. It also makes the run non-empty, so the second
    // StartRun opens a fresh run and later text isn't appended to the element's own.
    run.text = ZString(" ");
    run.element = std::move(element);
    StartRun();
}

void ZStmlDocument::AddBlock(std::unique_ptr<ZStmlElement> block) {
    container->Add(std::move(block));
}
