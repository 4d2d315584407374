#pragma once
// ZFileList: a list box of the files of one folder, passed through a file
// filter, optionally followed by the folder's subfolders, each with its
// icon; it renames and deletes the selected file through two tool buttons
// and the Delete key. ZFileListItem is one entry: its name in the folder,
// the name shown and whether it is a folder.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/ZCaption.h"
#include "base/ZString.h"
#include "gui/controls/ZListBox.h"

class ZBitmap;
class ZFileFilter;

class ZFileListItem : public ZListItem {
public:
    ZFileListItem(const ZString& name, const ZString& displayName, bool folder, const ZBitmap* icon);
    ~ZFileListItem() override;
    // Items come from a pool of slots kept for the program (see
    // ZFileList.cpp); delete gives the slot back wherever the item ends.
    static void* operator new(size_t size);
    static void operator delete(void* p, size_t size);
    // Frees an order key made with its item (from the same pool).
    struct OrderKeyDelete {
        size_t bytes = 0;
        void operator()(uint32_t* key) const;
    };

    // Its height is the list item's: the caption's text height, or for a
    // positive width the height the caption needs at that width.

    // The display name, one line, vertically centred; the icon, or a
    // folder's standard icon.
    ZCaptionPtr GetCaption(ZListBox& list, uint8_t state) override;
    // The list item's; each change is counted (see StateChanges).
    void SetCheck(int32_t state) override;
    void SetEnabled(bool value) override;
    void SetSelected(bool value) override;
    void SetHasCheckBox(bool value) override;
    // The name in the folder.
    ZString GetText() override { return name; }
    // Names in natural order: "take 9" before "take 10".
    int32_t CompareText(const ZString& text) override;
    // Files first, then the display names in natural order; names that
    // differ in case alone keep one order.
    int32_t CompareForOrder(const ZFileListItem& other) const;

    bool IsFolder() const { return (flags & kFolder) != 0; }
    const ZString& GetName() const { return name; }
    // The shown name is the caption's text.
    const ZString& GetDisplayName() const { return caption.Get().text; }
    // New names; the caption follows.
    void SetNames(const ZString& newName, const ZString& newDisplayName);

    static constexpr uint8_t kFolder = 0x01;
    // Given new names: a refresh makes a new item rather than keep this one.
    static constexpr uint8_t kRenamed = 0x02;

private:
    friend class ZFileList; // its sort reads the order key; a refresh reuses items
    // Changes of any file item's check, enabled, selected or check-box
    // state, and of any item's names, since the program started.
    static uint32_t StateChanges();
    static uint32_t Renames();
    // Back to the state a new item starts in: unchecked, enabled, not
    // selected, with a check box, nothing held, no free text.
    void ResetState();
    // CompareForOrder for names equal in natural order.
    int32_t CompareEqualInOrder(const ZFileListItem& other) const;

    // The display name prepared for the natural-order comparison, made on
    // first use: each character with its mapped form, then a 0.
    const uint32_t* OrderKey() const;

    // The name last: most of its inline room stays unused, and what freeing
    // an item reads then lies in its first two cache lines.
    uint8_t flags = 0;
    const ZBitmap* icon = nullptr; // shared, from the icon cache
    int32_t listedAt = -1;         // its place in the listing that made or kept it
    mutable std::unique_ptr<uint32_t[], OrderKeyDelete> orderKey;
    ZString name;
};

class ZFileList : public ZListBox {
public:
    // Icons make rows at least 18 high.
    ZFileList(ZControl* parent, const ZString& name, bool showFolders, bool icons);
    ~ZFileList() override;

    // The list box's input; the Delete key is taken also while the list is
    // empty.
    int32_t OnEvent(ZInputEvent& event) override;
    // The list box's, with the widest caption measured again only when the
    // items or the style changed since the last time.
    void Actualise() override;
    void UpdateStyle() override;
    // Deletes the selected file; the key counts as handled either way.
    bool OnDeleteKey() override;

    // Lists the folder: its files through the filter (every file without
    // one), then its subfolders when they are shown; hidden entries too.
    // The filter is not owned and must outlive the list or be replaced.
    // Items of the last listing whose entry is listed again are kept (in
    // the state of a new item) rather than made anew.
    void SetPath(const ZString& path, const ZFileFilter* filter);
    const ZString& GetPath() const { return path; }
    const ZFileFilter* GetFilter() const { return filter; }

    // The current item, or none.
    ZFileListItem* GetCurrentFileItem() const;
    ZFileListItem* GetFileItem(int32_t index) const { return static_cast<ZFileListItem*>(GetItem(index)); }
    // The current file's name (empty for a folder or none), its full path,
    // and the current item's shown name.
    ZString GetSelectedFileName() const;
    ZString GetSelectedFilePath() const;
    ZString GetCurrentDisplayName() const;
    // The item of that name: an exact match first, then one equal in
    // natural order; -1 for none.
    int32_t FindItem(const ZString& name) const;
    // Makes the named item the selected one (the only one in a
    // multi-selection list).
    void SelectItemByName(const ZString& name, bool notify);
    // A folder shows its name; a file its name without the extension when
    // the filter names exactly one extension, else its name.
    ZString GetDisplayName(const ZString& name, bool folder) const;
    void SortEntries();

    // "rename" and "delete", below the list when no container is given.
    void AddToolButtons(ZControl* container, bool withoutBackground);
    // The buttons' and the key's operations; without a current file
    // nothing happens. Failures are shown in an error box.
    void RenameSelected();
    void DeleteSelected();

private:
    void OnRenameClicked(ZControlEventArgs&) { RenameSelected(); }
    void OnDeleteClicked(ZControlEventArgs&) { DeleteSelected(); }
    // The icons of the files' extensions looked up last, for more names of them.
    struct LastIcons {
        const ZBitmap* Of(const ZString& fileName);
        static constexpr int32_t kKept = 4;
        std::u16string extension[kKept];
        const ZBitmap* icon[kKept] = {};
        int32_t known = 0, next = 0;
    };
    std::unique_ptr<ZFileListItem> MakeItem(const ZString& name, bool folder, bool withIcon,
                                            LastIcons* last = nullptr) const;
    void Add(const ZString& name, bool folder, bool withIcon);
    bool HasOneExtension() const;
    // Whether an item of the last listing shows the entry as a new one would.
    bool Shows(const ZFileListItem& item, const ZString& name, bool folder) const;
    // What the widest caption was measured with.
    struct WidthKey {
        const void* source = nullptr;
        const void* style = nullptr;
        const void* font = nullptr;
        const void* paintContext = nullptr;
        int32_t count = -1;
        bool operator==(const WidthKey&) const = default;
    };
    WidthKey CurrentWidthKey();
    // The list box's MeasureWidestCaption, the same widths.
    int32_t MeasureWidestFileCaption(int32_t count);
    // Keeps the sorted array and each listed place's index in it, from
    // where each of its items was listed.
    void RememberOrder(const std::vector<int32_t>& listedAt);
    // The sort over records a listing prepared for the array as it is, or
    // (null, or not as many) over records made from the items.
    struct OrderRecords;
    void SortEntries(OrderRecords* prepared);
    // The records of the listing that is measuring its items now, or null.
    OrderRecords* listing = nullptr;

    ZString path;
    const ZFileFilter* filter = nullptr;
    bool showFolders;
    bool icons;
    // The widest caption of the items as they were at the key, while no
    // item was made, dropped or renamed since.
    WidthKey widthKey;
    int32_t widestCaption = -1;
    // The tallest item (rows measured from the captions) at the key, the
    // client width and the check boxes shown.
    WidthKey heightKey;
    int32_t heightWidth = 0;
    bool heightChecks = false;
    int32_t tallestItem = -1;
    // The array as the last sort left it, and for each place in the
    // listing that made it the index of its item there: while the array is
    // unchanged, a listing in the same order finds its items without
    // reading each of them twice.
    std::vector<const ZListItemInterface*> sortedItems;
    std::vector<int32_t> listedRank;
    // Whether that order is the sort of that listing (no sort since).
    bool orderFromListing = false;
    // The last listing's names side by side, for the places of files shown
    // by their whole names (else an empty range), good while no item was
    // renamed since (renamesSeen).
    std::vector<ZChar> listedUnits;
    std::vector<uint32_t> listedStart; // one more than the places
    uint32_t renamesSeen = 0;
    // Every item was in a new item's state when the count was stateChangesSeen.
    uint32_t stateChangesSeen = 0;
    bool statesSeen = false;
};

// Binds "filelistbox" (icons, no folders, the list box attributes).
void InstallFileList();
