// Writes small PNG and JPEG pictures of every channel count (fuzzing seeds of the image loader).
//   c++ -O1 tools/make_image_seeds.cpp -lstb -o /tmp/make_image_seeds
//   /tmp/make_image_seeds fuzz/image_file_corpus
#include <stb/stb_image_write.h>

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_image_seeds OUT_FOLDER\n");
        return 2;
    }
    const std::string dir = argv[1];
    int written = 0;
    for (int channels = 1; channels <= 4; ++channels) {
        for (int size : {1, 7, 16}) {
            std::vector<unsigned char> px(size_t(size) * size * channels);
            for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<unsigned char>(i * 37 + channels * 11);
            const std::string base = dir + "/c" + std::to_string(channels) + "_" + std::to_string(size);
            written += stbi_write_png((base + ".png").c_str(), size, size, channels, px.data(), size * channels);
            if (channels != 2 && channels != 4)
                written += stbi_write_jpg((base + ".jpg").c_str(), size, size, channels, px.data(), 80);
        }
    }
    std::printf("%d pictures in %s\n", written, dir.c_str());
    return written > 0 ? 0 : 1;
}
