#include "VNImageFilesJpegTables.h"

#include "KLParallelFor.h"

#include <QtCore/QtGlobal>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <vector>

extern "C" {
// The library's table builder of its own statistics pass; it takes the
// counts of the 256 symbols and fills the table.
void jpeg_gen_optimal_table(j_compress_ptr info, JHUFF_TBL* table, long counts[]);
}

namespace
{
// The largest magnitude of a coefficient of eight-bit samples, in bits.
constexpr int TablesMostBits = 10;
// Block rows counted in one pool task.
constexpr int TablesRowsATask = 16;

// The order in which the coder visits a block's coefficients.
constexpr int TablesZigzag[DCTSIZE2] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                        12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                        35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                        58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// The symbol counts of every table slot, 256 symbols and the one the
// builder reserves.
struct TablesCounts
{
    long dc[NUM_HUFF_TBLS][257] = {};
    long ac[NUM_HUFF_TBLS][257] = {};
};

int TablesBits(int magnitude)
{
    return magnitude == 0 ? 0 : 32 - __builtin_clz(unsigned(magnitude));
}

// The symbols of one block, as the coder writes them: the size of the DC
// difference, then each run of zeros and the size of the coefficient that
// ends it, runs of sixteen and the end of block.
bool TablesCountBlock(const JCOEF* block, int lastDc, long* dc, long* ac)
{
    const int dcBits = TablesBits(std::abs(block[0] - lastDc));
    if (dcBits > TablesMostBits + 1)
        return false;
    ++dc[dcBits];
    // Most coefficients are 0: the others are found as the bits of a mask
    // in the coder's order.
    quint64 nonzero = 0;
    for (int k = 1; k < DCTSIZE2; ++k)
        nonzero |= quint64(block[TablesZigzag[k]] != 0) << k;
    int previous = 0;
    for (; nonzero != 0; nonzero &= nonzero - 1)
    {
        const int k = __builtin_ctzll(nonzero);
        int run = k - previous - 1;
        for (; run > 15; run -= 16)
            ++ac[0xF0];
        const int bits = TablesBits(std::abs(int(block[TablesZigzag[k]])));
        if (bits > TablesMostBits)
            return false;
        ++ac[(run << 4) + bits];
        previous = k;
    }
    if (previous < DCTSIZE2 - 1)
        ++ac[0];
    return true;
}
} // namespace

namespace VNImageFilesJpegTables
{
bool CanBuild(j_compress_ptr info, bool progressive)
{
    if (!info->optimize_coding || progressive || info->arith_code || info->restart_interval != 0 ||
        info->restart_in_rows != 0)
        return false;
    if (info->num_components == 1)
        return true;
    for (int c = 0; c < info->num_components; ++c)
        if (info->comp_info[c].h_samp_factor != 1 || info->comp_info[c].v_samp_factor != 1)
            return false;
    return true;
}

bool Build(j_compress_ptr info, JBLOCKARRAY const* rows, int blocksWide, int blocksHigh)
{
    const int tasks = (blocksHigh + TablesRowsATask - 1) / TablesRowsATask;
    std::vector<TablesCounts> parts(size_t(std::max(tasks, 0)));
    std::atomic<bool> outOfRange{false};
    // A block's DC is coded as the difference to the one before it in its
    // component, the last of the row above for the first of a row.
    KLParallelFor(tasks, [&](int task) {
        TablesCounts& counts = parts[size_t(task)];
        const int first = task * TablesRowsATask;
        const int end = std::min(blocksHigh, first + TablesRowsATask);
        for (int c = 0; c < info->num_components; ++c)
        {
            long* dc = counts.dc[info->comp_info[c].dc_tbl_no];
            long* ac = counts.ac[info->comp_info[c].ac_tbl_no];
            int lastDc = first > 0 ? rows[c][first - 1][blocksWide - 1][0] : 0;
            for (int y = first; y < end; ++y)
                for (int x = 0; x < blocksWide; ++x)
                {
                    const JCOEF* block = rows[c][y][x];
                    if (!TablesCountBlock(block, lastDc, dc, ac))
                        outOfRange.store(true);
                    lastDc = block[0];
                }
        }
    });
    if (outOfRange.load())
        return false;
    TablesCounts counts;
    for (const TablesCounts& part : parts)
        for (int t = 0; t < NUM_HUFF_TBLS; ++t)
            for (int s = 0; s < 257; ++s)
            {
                counts.dc[t][s] += part.dc[t][s];
                counts.ac[t][s] += part.ac[t][s];
            }
    // The library's errors jump past this frame: nothing with a destructor
    // is left once it is called.
    std::vector<TablesCounts>().swap(parts);
    bool builtDc[NUM_HUFF_TBLS] = {};
    bool builtAc[NUM_HUFF_TBLS] = {};
    for (int c = 0; c < info->num_components; ++c)
    {
        const int dcSlot = info->comp_info[c].dc_tbl_no;
        const int acSlot = info->comp_info[c].ac_tbl_no;
        const auto build = [info](JHUFF_TBL*& table, long* slotCounts) {
            if (!table)
                table = jpeg_alloc_huff_table(reinterpret_cast<j_common_ptr>(info));
            jpeg_gen_optimal_table(info, table, slotCounts);
        };
        if (!builtDc[dcSlot])
            build(info->dc_huff_tbl_ptrs[dcSlot], counts.dc[dcSlot]);
        if (!builtAc[acSlot])
            build(info->ac_huff_tbl_ptrs[acSlot], counts.ac[acSlot]);
        builtDc[dcSlot] = builtAc[acSlot] = true;
    }
    info->optimize_coding = FALSE;
    return true;
}
} // namespace VNImageFilesJpegTables
