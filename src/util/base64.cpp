/*
 * Turns bytes into Base64 text and back, three bytes to four symbols at a time. kAlphabet gives
 * the symbol for a 6-bit value and value_of gives the value back, so the two must stay in step.
 * decode accepts only the text encode would make for the same bytes, and answers nullopt for
 * anything else.
 */
#include "util/base64.h"

namespace tdm::base64 {

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int value_of(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}
}  // namespace

std::string encode(const std::vector<unsigned char>& bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    // Written as i + 2 because size() - 2 would wrap round for fewer than two bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        unsigned v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    // One byte left: 0x4D gives the values 19 and 16, so "TQ==".
    if (i + 1 == bytes.size()) {
        unsigned v = bytes[i] << 16;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += "==";
    } else if (i + 2 == bytes.size()) {
        unsigned v = (bytes[i] << 16) | (bytes[i + 1] << 8);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

std::optional<std::vector<unsigned char>> decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::vector<unsigned char> out;
    out.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        bool last = i + 4 == text.size();
        int pad = 0;
        // Padding counts in the last group only; any other "=" reaches value_of, which answers -1,
        // and the text is refused.
        if (last && text[i + 3] == '=') pad = text[i + 2] == '=' ? 2 : 1;
        int v[4];
        for (int k = 0; k < 4 - pad; ++k) {
            v[k] = value_of(text[i + static_cast<size_t>(k)]);
            if (v[k] < 0) return std::nullopt;
        }
        if (pad == 2) {
            // Two symbols carry 12 bits for one byte; without this check "TR==" would decode to
            // the same byte as "TQ==".
            if (v[1] & 0x0F) return std::nullopt;
            out.push_back(static_cast<unsigned char>((v[0] << 2) | (v[1] >> 4)));
        } else if (pad == 1) {
            if (v[2] & 0x03) return std::nullopt;
            out.push_back(static_cast<unsigned char>((v[0] << 2) | (v[1] >> 4)));
            out.push_back(static_cast<unsigned char>(((v[1] & 0x0F) << 4) | (v[2] >> 2)));
        } else {
            out.push_back(static_cast<unsigned char>((v[0] << 2) | (v[1] >> 4)));
            out.push_back(static_cast<unsigned char>(((v[1] & 0x0F) << 4) | (v[2] >> 2)));
            out.push_back(static_cast<unsigned char>(((v[2] & 0x03) << 6) | v[3]));
        }
    }
    return out;
}

}  // namespace tdm::base64
