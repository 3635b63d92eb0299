// A plugin for qemu's user-mode emulator that counts, per function, the guest
// instructions executed and the memory accesses they made. It lets a machine
// whose kernel refuses 32-bit programs still measure the product's 32-bit
// code: the same sources built for i686 Linux run under qemu-i386, and the
// counts show where the 32-bit build spends more instructions or spills more
// registers to the stack than the 64-bit one (scripts/profile-32bit).
//
// Debian packages qemu's plugin loader but not its header, so the few calls
// used here are declared from qemu's published plugin interface (version 1).
// Counts are added inline by the translated code without locks: a program
// with several threads loses a few increments, which a profile can afford.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

extern "C" {
typedef uint64_t qemu_plugin_id_t;
struct qemu_plugin_tb;
struct qemu_plugin_insn;
enum qemu_plugin_op { QEMU_PLUGIN_INLINE_ADD_U64 };
enum qemu_plugin_mem_rw { QEMU_PLUGIN_MEM_R = 1, QEMU_PLUGIN_MEM_W, QEMU_PLUGIN_MEM_RW };
void qemu_plugin_register_vcpu_tb_trans_cb(qemu_plugin_id_t, void (*)(qemu_plugin_id_t, qemu_plugin_tb *));
void qemu_plugin_register_vcpu_tb_exec_inline(qemu_plugin_tb *, qemu_plugin_op, void *, uint64_t);
void qemu_plugin_register_vcpu_mem_inline(qemu_plugin_insn *, qemu_plugin_mem_rw, qemu_plugin_op, void *,
                                          uint64_t);
void qemu_plugin_register_atexit_cb(qemu_plugin_id_t, void (*)(qemu_plugin_id_t, void *), void *);
size_t qemu_plugin_tb_n_insns(const qemu_plugin_tb *);
qemu_plugin_insn *qemu_plugin_tb_get_insn(const qemu_plugin_tb *, size_t);
const char *qemu_plugin_insn_symbol(const qemu_plugin_insn *);

__attribute__((visibility("default"))) extern const int qemu_plugin_version;
__attribute__((visibility("default"))) int qemu_plugin_install(qemu_plugin_id_t id, const void *info, int argc,
                                                               char **argv);
}

const int qemu_plugin_version = 1;

namespace {

// One translated block: its counts grow as the translated code runs.
struct Block {
  std::string function;
  uint64_t instructions = 0;  // per execution
  uint64_t executions = 0;
  uint64_t memoryAccesses = 0;
};

std::vector<Block *> blocks;  // translation runs under qemu's lock
std::string outputPath = "qemu-profile.txt";

void OnTranslate(qemu_plugin_id_t, qemu_plugin_tb *tb) {
  auto *block = new Block;
  block->instructions = qemu_plugin_tb_n_insns(tb);
  const char *symbol = block->instructions ? qemu_plugin_insn_symbol(qemu_plugin_tb_get_insn(tb, 0)) : nullptr;
  block->function = symbol ? symbol : "?";
  blocks.push_back(block);
  qemu_plugin_register_vcpu_tb_exec_inline(tb, QEMU_PLUGIN_INLINE_ADD_U64, &block->executions, 1);
  for (size_t i = 0; i < block->instructions; i++)
    qemu_plugin_register_vcpu_mem_inline(qemu_plugin_tb_get_insn(tb, i), QEMU_PLUGIN_MEM_RW,
                                         QEMU_PLUGIN_INLINE_ADD_U64, &block->memoryAccesses, 1);
}

// Writes "instructions memory-accesses function" per function, most first.
void OnExit(qemu_plugin_id_t, void *) {
  std::map<std::string, std::pair<uint64_t, uint64_t>> byFunction;
  for (const Block *block : blocks) {
    auto &counts = byFunction[block->function];
    counts.first += block->instructions * block->executions;
    counts.second += block->memoryAccesses;
  }
  std::multimap<uint64_t, const decltype(byFunction)::value_type *, std::greater<>> ranked;
  for (const auto &entry : byFunction)
    if (entry.second.first != 0) ranked.emplace(entry.second.first, &entry);
  FILE *out = std::fopen(outputPath.c_str(), "w");
  if (!out) return;
  for (const auto &[instructions, entry] : ranked)
    std::fprintf(out, "%llu %llu %s\n", static_cast<unsigned long long>(instructions),
                 static_cast<unsigned long long>(entry->second.second), entry->first.c_str());
  std::fclose(out);
}

} // namespace

int qemu_plugin_install(qemu_plugin_id_t id, const void *, int argc, char **argv) {
  for (int i = 0; i < argc; i++) {
    const std::string arg = argv[i];
    if (arg.rfind("out=", 0) == 0) outputPath = arg.substr(4);
  }
  qemu_plugin_register_vcpu_tb_trans_cb(id, OnTranslate);
  qemu_plugin_register_atexit_cb(id, OnExit, nullptr);
  return 0;
}
