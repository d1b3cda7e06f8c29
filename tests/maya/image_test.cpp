// MImage through image files: formats, pixel types, row order, and bad files.
#include "imagefiles.h"
#include "scratch.h"

#include <maya/MImage.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// A 3 x 2 image whose MImage row 0 (the bottom row) is red, green, blue and row 1 grey ramps.
void fillPattern(MImage& image, MImage::MPixelType type) {
  // A failed assertion only leaves this helper; the calling test goes on.
  ASSERT_TRUE(image.create(3, 2, 4, type));
  const float values[2][3][4] = {{{1, 0, 0, 1}, {0, 1, 0, 0.5f}, {0, 0, 1, 1}},
                                 {{0.2f, 0.2f, 0.2f, 1}, {0.6f, 0.6f, 0.6f, 1}, {1, 1, 1, 0}}};
  for (int row = 0; row < 2; ++row)
    for (int x = 0; x < 3; ++x)
      for (int c = 0; c < 4; ++c) {
        // Rows follow one another without padding. Row 1, x 2, channel 0 gives (1 * 3 + 2) * 4 =
        // 20, the first value of the last pixel.
        size_t i = (static_cast<size_t>(row) * 3 + x) * 4 + c;
        // Adding 0.5 before the cast rounds to the nearest byte, so an alpha of 0.5 becomes 128
        // instead of 127.
        if (type == MImage::kFloat) image.floatPixels()[i] = values[row][x][c];
        else image.pixels()[i] = static_cast<unsigned char>(values[row][x][c] * 255.0f + 0.5f);
      }
}

// Brings both pixel types to the range 0 to 1, so one set of expected values serves bytes and
// floats.
float valueAt(const MImage& image, size_t index) {
  return image.pixelType() == MImage::kFloat ? image.floatPixels()[index] : image.pixels()[index] / 255.0f;
}

// The tolerance is for colour only. A format that does not keep alpha must read back as fully
// opaque.
struct FormatCase {
  const char* format;
  float tolerance;
  bool keepsAlpha;
};

// Images of a real size, whose compression the tiny patterns above never exercise.
TEST(Image, TexturesOfARealSizeAreWrittenInEveryFormat) {
  std::string folder = scratchFolder();
  for (const char* format : {"png", "tga", "tif", "exr", "jpg"}) {
    SCOPED_TRACE(format);
    MImage image;
    ASSERT_TRUE(image.create(256, 256, 4, MImage::kByte));
    // Mixing in the shifted index changes the pattern every 512 values, half a row, so rows do not
    // simply repeat. Only the size is compared after reading, since what is tested is that the
    // write succeeds and gives a readable file.
    for (size_t i = 0; i < 256u * 256u * 4u; ++i) image.pixels()[i] = static_cast<unsigned char>((i * 7) ^ (i >> 9));
    const std::string path = folder + "/large." + format;
    const MStatus status = image.writeToFile(path.c_str(), format);
    ASSERT_TRUE(status) << status.errorString().asChar();
    MImage back;
    ASSERT_TRUE(back.readFromFile(path.c_str()));
    unsigned int w = 0, h = 0;
    back.getSize(w, h);
    EXPECT_EQ(w, 256u);
    EXPECT_EQ(h, 256u);
  }
}

// Checks each file twice, once through OpenImageIO and once through MImage. A round trip alone
// would miss a wrong row order, because a flip missing from both writing and reading cancels out.
TEST(Image, RoundTripsEveryFormatAndPixelTypeBottomRowFirst) {
  std::string folder = scratchFolder();
  const FormatCase cases[] = {{"png", 0.003f, true}, {"tga", 0.003f, true}, {"tif", 0.003f, true},
                              {"exr", 0.001f, true}, {"jpg", 0.03f, false}};
  for (const auto& c : cases) {
    for (MImage::MPixelType type : {MImage::kByte, MImage::kFloat}) {
      SCOPED_TRACE(std::string(c.format) + (type == MImage::kFloat ? " float" : " byte"));
      MImage image;
      fillPattern(image, type);
      // The pixel type is part of the name, so the byte and float runs do not overwrite each
      // other's file.
      std::string path = folder + "/image" + std::to_string(type) + "." + c.format;
      ASSERT_TRUE(image.writeToFile(path.c_str(), c.format));

      // In the file the top row is MImage's last row.
      int width = 0, height = 0;
      std::vector<float> file = readTestImage(path, width, height);
      ASSERT_EQ(width, 3);
      ASSERT_EQ(height, 2);
      EXPECT_NEAR(file[0], 0.2f, c.tolerance + 0.01f) << "top-left comes from the second MImage row";
      // Index (3 + 2) * 4 + 2 = 22 is the blue channel of the last pixel in the file's second row,
      // which is the end of MImage's row 0.
      EXPECT_NEAR(file[(3 + 2) * 4 + 2], 1.0f, c.tolerance + 0.05f) << "bottom-right is blue";

      MImage back;
      ASSERT_TRUE(back.readFromFile(path.c_str(), type));
      EXPECT_EQ(back.pixelType(), type);
      unsigned int w = 0, h = 0;
      back.getSize(w, h);
      ASSERT_EQ(w, 3u);
      ASSERT_EQ(h, 2u);
      // Depth is counted in bytes per pixel, so four channels take 16 as floats and 4 as bytes.
      EXPECT_EQ(back.depth(), type == MImage::kFloat ? 16u : 4u);
      // The 24 values are 3 * 2 pixels of four channels each, and every fourth one is alpha.
      for (size_t i = 0; i < 24; ++i) {
        bool alpha = i % 4 == 3;
        float expected = alpha && !c.keepsAlpha ? 1.0f : valueAt(image, i);
        EXPECT_NEAR(valueAt(back, i), expected, alpha ? 0.003f : c.tolerance) << "value " << i;
      }
    }
  }
}

TEST(Image, FormatComesFromTheArgumentWithOrWithoutDotOrFromThePath) {
  std::string folder = scratchFolder();
  MImage image;
  fillPattern(image, MImage::kByte);
  ASSERT_TRUE(image.writeToFile((folder + "/a.png").c_str(), ".png"));
  ASSERT_TRUE(image.writeToFile((folder + "/b.tga").c_str(), ""));
  // The format given wins over the path's extension.
  ASSERT_TRUE(image.writeToFile((folder + "/c.img").c_str(), "exr"));
  for (const char* name : {"/a.png", "/b.tga", "/c.img"}) {
    MImage back;
    EXPECT_TRUE(back.readFromFile((folder + name).c_str())) << name;
  }
  // Opening the file through OpenImageIO shows the format that was really written, which the
  // extension .img does not tell.
  auto in = OIIO::ImageInput::open(folder + "/c.img");
  ASSERT_TRUE(in);
  EXPECT_STREQ(in->format_name(), "openexr");
}

TEST(Image, VerticalFlipAndPixelSettersKeepTheLayout) {
  MImage image;
  // Two rows of RGB: red and green, then blue and white. After the flip blue comes first, so value
  // 2 is 1, and red starts the second row at index 6.
  float pixels[2 * 2 * 3] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1};
  image.setFloatPixels(pixels, 2, 2, 3);
  EXPECT_EQ(image.depth(), 12u);
  ASSERT_TRUE(image.verticalFlip());
  EXPECT_EQ(image.floatPixels()[0], 0.0f);
  EXPECT_EQ(image.floatPixels()[2], 1.0f) << "the old second row is now the first";
  EXPECT_EQ(image.floatPixels()[6], 1.0f);
  // The accessor of the other pixel type gives null instead of reinterpreting the data.
  EXPECT_EQ(image.pixels(), nullptr);

  // One pixel wide and three rows high: with an odd height the flip swaps the rows starting 10 and
  // 90 and must leave the one starting 50 alone.
  unsigned char bytes[4 * 1 * 3] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
  image.setPixels(bytes, 1, 3);
  EXPECT_EQ(image.pixelType(), MImage::kByte);
  ASSERT_TRUE(image.verticalFlip());
  EXPECT_EQ(image.pixels()[0], 90);
  EXPECT_EQ(image.pixels()[4], 50) << "the middle row stays";
  EXPECT_EQ(image.floatPixels(), nullptr);
}

TEST(Image, BadFilesAndArgumentsFailWithAReason) {
  std::string folder = scratchFolder();
  MImage image;
  MStatus status = image.readFromFile((folder + "/missing.png").c_str());
  EXPECT_FALSE(status);
  EXPECT_NE(std::string(status.errorString().asChar()).find("missing.png"), std::string::npos);

  // A PNG cut short after its header, and text that only pretends to be an image.
  MImage good;
  fillPattern(good, MImage::kByte);
  ASSERT_TRUE(good.writeToFile((folder + "/whole.png").c_str(), "png"));
  std::ifstream whole(folder + "/whole.png", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(whole)), std::istreambuf_iterator<char>());
  // The PNG signature and header chunk take 33 bytes, so 40 keeps a valid header and stops inside
  // the next chunk. The size can be read, the pixels cannot.
  std::ofstream(folder + "/cut.png", std::ios::binary) << bytes.substr(0, 40);
  std::ofstream(folder + "/text.exr") << "not an image";
  for (const char* name : {"/cut.png", "/text.exr"}) {
    status = image.readFromFile((folder + name).c_str());
    EXPECT_FALSE(status) << name;
    // Adding 1 skips the leading slash, so the search is for the bare file name.
    EXPECT_NE(std::string(status.errorString().asChar()).find(name + 1), std::string::npos) << name;
  }

  // The writes fail for different reasons: an unknown format, a missing folder, no format in
  // either the argument or the path, and an image without pixels.
  EXPECT_FALSE(good.writeToFile((folder + "/x.nope").c_str(), "nope"));
  EXPECT_FALSE(good.writeToFile((folder + "/no-such-folder/x.png").c_str(), "png"));
  EXPECT_FALSE(good.writeToFile((folder + "/noextension").c_str(), ""));
  EXPECT_FALSE(MImage().writeToFile((folder + "/empty.png").c_str(), "png"));
  EXPECT_FALSE(image.create(0, 4));
  EXPECT_FALSE(image.create(4, 4, 5));
  // Both start at 1, so a width of 0 afterwards was written by the failing call.
  unsigned int w = 1, h = 1;
  EXPECT_FALSE(image.getSize(w, h));
  EXPECT_EQ(w, 0u);
}

// Reads the file unformatted, so white space and zero bytes stay in. A file that cannot be opened
// gives an empty string.
std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The two files are written moments apart and may fall in the same second, so equal bytes alone
// would not rule out a time stamp. The search for the current year covers that case.
TEST(Image, SamePixelsGiveTheSameBytesWithoutATimeStamp) {
  std::string folder = scratchFolder();
  char year[8];
  std::time_t now = std::time(nullptr);
  // Produces the year followed by a colon, the way image date fields begin. That is five
  // characters and the terminator, which fit in the buffer.
  std::strftime(year, sizeof year, "%Y:", std::gmtime(&now));
  for (const char* format : {"exr", "tif", "png"}) {
    SCOPED_TRACE(format);
    MImage image;
    fillPattern(image, MImage::kFloat);
    std::string first = folder + "/first." + format, second = folder + "/second." + format;
    ASSERT_TRUE(image.writeToFile(first.c_str(), format));
    ASSERT_TRUE(image.writeToFile(second.c_str(), format));
    std::string bytes = fileBytes(first);
    EXPECT_EQ(bytes, fileBytes(second));
    EXPECT_EQ(bytes.find(year), std::string::npos) << "the file carries a date";
  }
}

TEST(Image, FilesAreReplacedWholeAndNeverWrittenThroughALink) {
  namespace fs = std::filesystem;
  std::string folder = scratchFolder();
  std::string other = folder + "/other.txt", target = folder + "/image.png";
  std::ofstream(other) << "keep";
  // The target name starts out as a link to a text file. Writing through it would overwrite that
  // text, so the write has to replace the link itself.
  fs::create_symlink(other, target);
  MImage image;
  fillPattern(image, MImage::kByte);
  ASSERT_TRUE(image.writeToFile(target.c_str(), "png"));
  EXPECT_EQ(fileBytes(other), "keep");
  EXPECT_FALSE(fs::is_symlink(target));
  int width = 0, height = 0;
  EXPECT_FALSE(readTestImage(target, width, height).empty());
  // A write that cannot succeed leaves the old file and no temporary behind.
  std::string before = fileBytes(target);
  // The target holds a good image by now, and a failed write must leave its bytes unchanged.
  EXPECT_FALSE(image.writeToFile(target.c_str(), "nosuchformat"));
  EXPECT_EQ(fileBytes(target), before);
  EXPECT_FALSE(image.writeToFile((folder + "/missing/image.png").c_str(), "png"));
  std::vector<std::string> names;
  for (auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  // Directory iteration has no fixed order, so the names are sorted before the comparison. A
  // leftover temporary file would appear as an extra name.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"image.png", "other.txt"}));
}

}  // namespace
