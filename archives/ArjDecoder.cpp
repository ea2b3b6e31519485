#include "archives/ArjDecoder.h"

#include <array>
#include <vector>

namespace skr {

namespace {

constexpr int kDicSize = 26624; // the window of every method
constexpr int kThreshold = 3;   // shortest match
constexpr int kMaxMatch = 256;
constexpr int kNC = 255 + kMaxMatch + 2 - kThreshold; // literals and match lengths
constexpr int kNP = 17;                               // distance classes
constexpr int kNT = 19;                               // code length codes
constexpr int kCBit = 9;
constexpr int kPBit = 5;
constexpr int kTBit = 5;
constexpr size_t kOutChunk = 65536;

// Reads the compressed data most significant bit first. Past the end it yields zero bits, and
// it counts what was used so that a decoder reading beyond the data can be told it is damaged.
class BitReader {
public:
    BitReader(const ByteSource& in, uint64_t size) : in_(in), size_(size) { Refill(); }

    // The next 16 bits, without using them.
    uint32_t Peek16() const { return static_cast<uint32_t>(acc_ >> (nbits_ - 16)) & 0xFFFF; }
    void Skip(int n) {
        used_ += static_cast<uint64_t>(n);
        nbits_ -= n;
        Refill();
    }
    uint32_t Get(int n) {
        if (n == 0) return 0;
        uint32_t v = Peek16() >> (16 - n);
        Skip(n);
        return v;
    }
    // More bits were used than the data holds.
    bool Overrun() const { return used_ > size_ * 8; }

private:
    void Refill() {
        while (nbits_ <= 48) {
            acc_ = (acc_ << 8) | NextByte();
            nbits_ += 8;
        }
        acc_ &= nbits_ >= 64 ? ~0ULL : ((1ULL << nbits_) - 1);
    }
    uint8_t NextByte() {
        if (pos_ == len_) {
            len_ = 0;
            pos_ = 0;
            if (read_ < size_) {
                size_t want = buf_.size();
                if (size_ - read_ < want) want = static_cast<size_t>(size_ - read_);
                len_ = in_(buf_.data(), want);
                read_ += len_;
            }
            if (len_ == 0) return 0;
        }
        return buf_[pos_++];
    }

    const ByteSource& in_;
    uint64_t size_;
    uint64_t read_ = 0;
    uint64_t used_ = 0;
    std::array<uint8_t, 65536> buf_{};
    size_t pos_ = 0, len_ = 0;
    uint64_t acc_ = 0;
    int nbits_ = 0;
};

// A canonical Huffman code: a direct table on the first `bits` bits, and a binary tree
// (left/right) for the longer codes.
struct HuffCode {
    int nchar;
    int bits;
    std::vector<uint8_t> len;
    std::vector<uint16_t> table, left, right;

    HuffCode(int n, int tableBits)
        : nchar(n), bits(tableBits), len(n), table(1u << tableBits), left(2 * n), right(2 * n) {}

    // Every symbol has the same one-bit-free code: used when a block has a single symbol.
    void SetSingle(int symbol) {
        std::fill(len.begin(), len.end(), 0);
        std::fill(table.begin(), table.end(), static_cast<uint16_t>(symbol));
    }

    // Builds the tables from `len`; false unless the lengths form a complete code.
    bool Build() {
        uint32_t count[17] = {}, start[18] = {}, weight[17] = {};
        for (int i = 0; i < nchar; ++i) {
            if (len[i] > 16) return false;
            count[len[i]]++;
        }
        for (int i = 1; i <= 16; ++i) start[i + 1] = start[i] + (count[i] << (16 - i));
        if (start[17] != (1u << 16)) return false;
        const int jut = 16 - bits;
        for (int i = 1; i <= bits; ++i) {
            start[i] >>= jut;
            weight[i] = 1u << (bits - i);
        }
        for (int i = bits + 1; i <= 16; ++i) weight[i] = 1u << (16 - i);
        std::fill(table.begin(), table.end(), 0);
        std::fill(left.begin(), left.end(), 0);
        std::fill(right.begin(), right.end(), 0);
        uint32_t avail = static_cast<uint32_t>(nchar);
        const uint32_t mask = 1u << (15 - bits);
        for (int ch = 0; ch < nchar; ++ch) {
            int l = len[ch];
            if (l == 0) continue;
            uint32_t k = start[l];
            uint32_t next = k + weight[l];
            if (l <= bits) {
                if (next > table.size()) return false;
                for (uint32_t i = k; i < next; ++i) table[i] = static_cast<uint16_t>(ch);
            } else {
                uint16_t* p = &table[k >> jut];
                for (int i = l - bits; i > 0; --i) {
                    if (*p == 0) {
                        if (avail >= left.size()) return false;
                        left[avail] = right[avail] = 0;
                        *p = static_cast<uint16_t>(avail++);
                    }
                    p = (k & mask) ? &right[*p] : &left[*p];
                    k <<= 1;
                }
                *p = static_cast<uint16_t>(ch);
            }
            start[l] = next;
        }
        return true;
    }

    // Decodes one symbol; -1 when the bits lead nowhere.
    int Decode(BitReader& br) const {
        uint32_t peek = br.Peek16();
        int j = table[peek >> (16 - bits)];
        if (j >= nchar) {
            uint32_t m = 1u << (15 - bits);
            do {
                j = (peek & m) ? right[j] : left[j];
                m >>= 1;
            } while (j >= nchar && m != 0);
            if (j >= nchar) return -1;
        }
        br.Skip(len[j]);
        return j;
    }
};

// The output window: bytes go into a ring of the window's size and out to the sink in pieces,
// never more than the entry's size.
class Window {
public:
    Window(uint64_t total, const DataSink& out) : ring_(kDicSize), total_(total), out_(out) {
        pending_.reserve(kOutChunk);
    }
    bool Done() const { return count_ >= total_; }
    bool Put(uint8_t c) {
        ring_[r_] = c;
        if (++r_ == kDicSize) r_ = 0;
        ++count_;
        pending_.push_back(c);
        return pending_.size() < kOutChunk || Flush();
    }
    // Copies `length` bytes from `distance + 1` bytes back.
    bool Copy(int distance, int length) {
        int i = r_ - distance - 1;
        if (i < 0) i += kDicSize;
        while (length-- > 0 && !Done()) {
            if (!Put(ring_[i])) return false;
            if (++i == kDicSize) i = 0;
        }
        return true;
    }
    bool Flush() {
        if (pending_.empty()) return true;
        bool ok = out_(pending_.data(), pending_.size());
        pending_.clear();
        return ok;
    }

private:
    std::vector<uint8_t> ring_;
    int r_ = 0;
    uint64_t count_ = 0;
    uint64_t total_;
    const DataSink& out_;
    std::vector<uint8_t> pending_;
};

// Methods 1 to 3: blocks of Huffman-coded literals, match lengths and distance classes.
class HuffmanDecoder {
public:
    explicit HuffmanDecoder(BitReader& br) : br_(br), c_(kNC, 12), pt_(kNT, 8) {}

    bool Run(Window& w) {
        while (!w.Done()) {
            if (br_.Overrun()) return false;
            int c = DecodeC();
            if (c < 0) return false;
            if (c <= 255) {
                if (!w.Put(static_cast<uint8_t>(c))) return false;
            } else {
                int length = c - (256 - kThreshold);
                int distance = DecodeP();
                if (distance < 0 || distance >= kDicSize) return false;
                if (!w.Copy(distance, length)) return false;
            }
        }
        return !br_.Overrun();
    }

private:
    // The code lengths of the length codes (nn of them, nbit bits for the count); after the
    // first three a two-bit count of zero lengths may follow (`special`).
    bool ReadPtLen(int nn, int nbit, int special) {
        pt_.nchar = nn;
        pt_.len.assign(nn, 0);
        int n = static_cast<int>(br_.Get(nbit));
        if (n == 0) {
            int c = static_cast<int>(br_.Get(nbit));
            if (c >= nn) return false;
            pt_.SetSingle(c);
            return true;
        }
        if (n > nn) return false;
        int i = 0;
        while (i < n) {
            int c = static_cast<int>(br_.Peek16() >> 13);
            if (c == 7) {
                uint32_t mask = 1u << 12;
                while (mask & br_.Peek16()) {
                    mask >>= 1;
                    ++c;
                }
                if (c > 16) return false;
            }
            br_.Skip(c < 7 ? 3 : c - 3);
            pt_.len[i++] = static_cast<uint8_t>(c);
            if (i == special) {
                int zeros = static_cast<int>(br_.Get(2));
                if (i + zeros > nn) return false;
                while (zeros-- > 0) pt_.len[i++] = 0;
            }
        }
        return pt_.Build();
    }

    bool ReadCLen() {
        c_.len.assign(kNC, 0);
        int n = static_cast<int>(br_.Get(kCBit));
        if (n == 0) {
            int c = static_cast<int>(br_.Get(kCBit));
            if (c >= kNC) return false;
            c_.SetSingle(c);
            return true;
        }
        if (n > kNC) return false;
        int i = 0;
        while (i < n) {
            int c = pt_.Decode(br_);
            if (c < 0) return false;
            if (c <= 2) {
                int zeros = c == 0   ? 1
                            : c == 1 ? static_cast<int>(br_.Get(4)) + 3
                                     : static_cast<int>(br_.Get(kCBit)) + 20;
                if (i + zeros > kNC) return false;
                while (zeros-- > 0) c_.len[i++] = 0;
            } else {
                c_.len[i++] = static_cast<uint8_t>(c - 2);
            }
        }
        return c_.Build();
    }

    int DecodeC() {
        if (blockSize_ == 0) {
            blockSize_ = static_cast<uint16_t>(br_.Get(16));
            if (!ReadPtLen(kNT, kTBit, 3) || !ReadCLen() || !ReadPtLen(kNP, kPBit, -1)) return -1;
        }
        --blockSize_;
        return c_.Decode(br_);
    }

    int DecodeP() {
        int j = pt_.Decode(br_);
        if (j <= 0) return j;
        --j;
        return (1 << j) + static_cast<int>(br_.Get(j));
    }

    BitReader& br_;
    HuffCode c_, pt_;
    uint16_t blockSize_ = 0; // a count of 0 read from the data means 65,536 symbols
};

// Method 4: a literal is a 0 bit and eight bits; a match has a unary-coded length class and
// a distance of a unary-coded class of 9 to 12 bits.
bool DecodeFast(BitReader& br, Window& w) {
    auto classCode = [&br](int first, int stop) {
        int plus = 0, pwr = 1 << first, width = first;
        for (; width < stop; ++width) {
            if (br.Get(1) == 0) break;
            plus += pwr;
            pwr <<= 1;
        }
        return plus + static_cast<int>(br.Get(width));
    };
    while (!w.Done()) {
        if (br.Overrun()) return false;
        int c = classCode(0, 7);
        if (c == 0) {
            if (!w.Put(static_cast<uint8_t>(br.Get(8)))) return false;
        } else {
            int length = c - 1 + kThreshold;
            int distance = classCode(9, 13);
            if (distance >= kDicSize) return false;
            if (!w.Copy(distance, length)) return false;
        }
    }
    return !br.Overrun();
}

std::array<uint32_t, 256> MakeCrcTable() {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[i] = c;
    }
    return t;
}

} // namespace

uint32_t ArjCrc32(uint32_t crc, const uint8_t* data, size_t size) {
    static const std::array<uint32_t, 256> table = MakeCrcTable();
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

bool ArjDecode(int method, const ByteSource& in, uint64_t compressedSize, uint64_t originalSize,
               const DataSink& out) {
    if (method < 1 || method > 4) return false;
    BitReader br(in, compressedSize);
    Window w(originalSize, out);
    bool ok;
    if (method == 4) {
        ok = DecodeFast(br, w);
    } else {
        HuffmanDecoder d(br);
        ok = d.Run(w);
    }
    return ok && w.Flush();
}

} // namespace skr
