#include "platform/mime/ClipboardFileList.h"

#include <gtest/gtest.h>

using namespace zv;
namespace type = zv::pasteboard_type;

TEST(ClipboardFileList, SplitsOneItemPerFile)
{
    const struct
    {
        const char* name;
        PasteboardItem item;
        QList<PasteboardItem> expected;
    } cases[] = {
        {"two files with their names as text",
         {{type::FileUrl, "file:///x/a.txt\r\nfile:///x/b%20c.txt\r\n"}, {type::PlainText, "/x/a.txt\n/x/b c.txt"}},
         {{{type::FileUrl, "file:///x/a.txt"}, {type::PlainText, "/x/a.txt\n/x/b c.txt"}},
          {{type::FileUrl, "file:///x/b%20c.txt"}}}},
        {"comments and blank lines",
         {{type::FileUrl, "# from a file manager\n\nfile:///a\n"}},
         {{{type::FileUrl, "file:///a"}}}},
        {"web links stay a list",
         {{type::FileUrl, "https://example.com/\r\n"}},
         {{{type::FileUrl, "https://example.com/\r\n"}}}},
        {"no list", {{type::PlainText, "x"}}, {{{type::PlainText, "x"}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<PasteboardItem> split = clipboard_file_list::split(c.item);
        EXPECT_EQ(split, c.expected);
        const PasteboardItem joined = clipboard_file_list::join(split);
        EXPECT_EQ(clipboard_file_list::split(joined), c.expected) << "joining gives the same files back";
    }
}
