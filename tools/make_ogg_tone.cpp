// Writes a short Ogg Vorbis tone (a test and fuzzing seed: the pack's own sounds are WAV).
//   c++ -O1 tools/make_ogg_tone.cpp -lvorbisenc -lvorbis -logg -o /tmp/make_ogg_tone
//   /tmp/make_ogg_tone fuzz/corpus_sound/tone.ogg 0.25
#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

// Synthesises a mono sine wave in memory and pushes it through libvorbis and libogg into the
// output file. Samples pass from the analysis buffer to blocks, then packets, then pages, and only
// finished pages are written. The three header packets must enter the stream before any audio, and
// the end-of-stream page is what stops the main loop.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_ogg_tone OUT.ogg [SECONDS]\n");
        return 2;
    }
    const double seconds = argc > 2 ? std::atof(argv[2]) : 0.25;
    const int rate = 22050;
    FILE* out = std::fopen(argv[1], "wb");
    if (!out) return 1;
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, 1, rate, 0.1f) != 0) return 1;
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 11);  // fixed serial: the same bytes on every run
    ogg_packet header, comments, codes;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codes);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codes);
    ogg_page og;
    // Flush forces out partly filled pages, so the headers are complete on disk and audio starts
    // on a fresh page, as Vorbis in Ogg requires.
    while (ogg_stream_flush(&os, &og)) {
        std::fwrite(og.header, 1, og.header_len, out);
        std::fwrite(og.body, 1, og.body_len, out);
    }
    // Rounds down: 0.25 s gives 5512 samples, fed as five chunks of 1024 and one of 392.
    const int total = static_cast<int>(seconds * rate);
    int done = 0;
    bool eos = false;
    while (!eos) {
        int n = total - done < 1024 ? total - done : 1024;
        if (n > 0) {
            float** buf = vorbis_analysis_buffer(&vd, n);
            // The phase counts from done + i, so the wave runs on without a click between chunks.
            for (int i = 0; i < n; ++i) buf[0][i] = 0.5f * std::sin(2 * M_PI * 440.0 * (done + i) / rate);
            vorbis_analysis_wrote(&vd, n);
            done += n;
        } else {
            // Zero samples marks the end of input; the encoder then drains and flags its last
            // packet, which sets eos below.
            vorbis_analysis_wrote(&vd, 0);
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &og)) {
                    std::fwrite(og.header, 1, og.header_len, out);
                    std::fwrite(og.body, 1, og.body_len, out);
                    if (ogg_page_eos(&og)) eos = true;
                }
            }
        }
    }
    // The info struct goes last because the encoder state points to it.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    std::fclose(out);
    return 0;
}
