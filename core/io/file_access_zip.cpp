#include "core/io/file_access_zip.h"

#include <minizip/unzip.h>

// --- minizip's I/O over FileAccess ---
// The 64-bit table, so archives and entries past 4 GiB keep their positions.

static voidpf vantor_open(voidpf, const void *p_fname, int p_mode) {
	if (p_mode & ZLIB_FILEFUNC_MODE_WRITE) {
		return nullptr;
	}
	Ref<FileAccess> f = FileAccess::open(String::utf8(static_cast<const char *>(p_fname)), FileAccess::READ);
	ERR_FAIL_COND_V(f.is_null(), nullptr);
	return memnew(Ref<FileAccess>(f));
}

// The count is what was read: minizip takes a short count as the end of data.
static uLong vantor_read(voidpf, voidpf p_stream, void *p_buf, uLong p_size) {
	Ref<FileAccess> *fa = static_cast<Ref<FileAccess> *>(p_stream);
	const int64_t read = (*fa)->get_buffer(static_cast<uint8_t *>(p_buf), p_size);
	return read < 0 ? 0 : uLong(read);
}

static uLong vantor_write(voidpf, voidpf, const void *, uLong) {
	return 0;
}

static ZPOS64_T vantor_tell(voidpf, voidpf p_stream) {
	return (*static_cast<Ref<FileAccess> *>(p_stream))->get_position();
}

static long vantor_seek(voidpf, voidpf p_stream, ZPOS64_T p_offset, int p_origin) {
	Ref<FileAccess> &fa = *static_cast<Ref<FileAccess> *>(p_stream);
	uint64_t pos = p_offset;
	switch (p_origin) {
	case ZLIB_FILEFUNC_SEEK_CUR:
		pos = fa->get_position() + p_offset;
		break;
	case ZLIB_FILEFUNC_SEEK_END:
		pos = fa->get_length() + p_offset;
		break;
	default:
		break;
	}
	fa->seek(pos);
	return 0;
}

static int vantor_close(voidpf, voidpf p_stream) {
	memdelete(static_cast<Ref<FileAccess> *>(p_stream));
	return 0;
}

static int vantor_testerror(voidpf, voidpf p_stream) {
	return (*static_cast<Ref<FileAccess> *>(p_stream))->get_error() != OK ? 1 : 0;
}

static zlib_filefunc64_def _io_table() {
	zlib_filefunc64_def io = {};
	io.zopen64_file = vantor_open;
	io.zread_file = vantor_read;
	io.zwrite_file = vantor_write;
	io.ztell64_file = vantor_tell;
	io.zseek64_file = vantor_seek;
	io.zclose_file = vantor_close;
	io.zerror_file = vantor_testerror;
	return io;
}

static unzFile _open_archive(const String &p_path) {
	zlib_filefunc64_def io = _io_table();
	const CharString path = p_path.utf8();
	return unzOpen2_64(path.get_data(), &io);
}

// --- ZipArchive ---

ZipArchive *ZipArchive::instance = nullptr;

ZipArchive *ZipArchive::get_singleton() {
	if (instance == nullptr) {
		instance = memnew(ZipArchive);
	}
	return instance;
}

ZipArchive::ZipArchive() {
	instance = this;
}

ZipArchive::~ZipArchive() {
	if (instance == this) {
		instance = nullptr;
	}
}

void ZipArchive::close_handle(void *p_file) const {
	ERR_FAIL_NULL_MSG(p_file, "Cannot close a file if none is open.");
	unzCloseCurrentFile(p_file);
	unzClose(p_file);
}

void *ZipArchive::get_file_handle(const String &p_file) const {
	ERR_FAIL_COND_V_MSG(!file_exists(p_file), nullptr, vformat("File '%s' doesn't exist.", p_file));
	const File &file = files.get(p_file);
	unzFile pkg = _open_archive(packages[file.package]);
	ERR_FAIL_NULL_V_MSG(pkg, nullptr, vformat("Cannot open file '%s'.", packages[file.package]));

	unz64_file_pos pos;
	pos.pos_in_zip_directory = file.dir_pos;
	pos.num_of_file = file.num_of_file;
	unz_file_info64 info;
	if (unzGoToFilePos64(pkg, &pos) != UNZ_OK || unzGetCurrentFileInfo64(pkg, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
		unzClose(pkg);
		ERR_FAIL_V(nullptr);
	}
	// minizip hands out the raw bytes of methods it cannot decode (bzip2
	// among them): only stored and deflated entries are served.
	if (info.compression_method != 0 && info.compression_method != Z_DEFLATED) {
		unzClose(pkg);
		ERR_FAIL_V_MSG(nullptr, vformat("Cannot read '%s': compression method %d is not supported (only stored and deflate are).", p_file, int(info.compression_method)));
	}
	if (unzOpenCurrentFile(pkg) != UNZ_OK) {
		unzClose(pkg);
		ERR_FAIL_V(nullptr);
	}
	return pkg;
}

bool ZipArchive::try_open_pack(const String &p_path, bool p_replace_files, uint64_t p_offset) {
	ERR_FAIL_COND_V_MSG(p_offset != 0, false, "Invalid PCK data. Note that loading files with a non-zero offset isn't supported with ZIP archives.");
	const String ext = p_path.get_extension().to_lower();
	if (ext != "zip" && ext != "pcz") {
		return false;
	}

	unzFile zfile = _open_archive(p_path);
	ERR_FAIL_NULL_V(zfile, false);

	unz_global_info64 gi;
	if (unzGetGlobalInfo64(zfile, &gi) != UNZ_OK) {
		unzClose(zfile);
		ERR_FAIL_V_MSG(false, vformat("Can't read the directory of ZIP archive '%s'.", p_path));
	}
	const int pkg_num = packages.size();
	packages.push_back(p_path);

	static const uint8_t zero_md5[16] = {};
	PackRegistry *registry = PackRegistry::get_singleton();
	for (uint64_t i = 0; i < gi.number_entry; i++) {
		// The name's length first, so long names are read whole.
		unz_file_info64 info;
		int err = unzGetCurrentFileInfo64(zfile, &info, nullptr, 0, nullptr, 0, nullptr, 0);
		Vector<char> name;
		if (err == UNZ_OK) {
			name.resize(info.size_filename + 1);
			err = unzGetCurrentFileInfo64(zfile, &info, name.ptrw(), info.size_filename + 1, nullptr, 0, nullptr, 0);
		}
		unz64_file_pos pos = {};
		if (err == UNZ_OK) {
			err = unzGetFilePos64(zfile, &pos);
		}
		if (err == UNZ_OK) {
			const String fname = "res://" + String::utf8(name.ptr(), int64_t(info.size_filename));
			// The archive table follows the registry: the first archive wins
			// unless replacing, so the entry read is the one registered.
			if (!files.has(fname) || p_replace_files) {
				files[fname] = File{pkg_num, pos.pos_in_zip_directory, pos.num_of_file};
			}
			if (registry) {
				registry->add_entry(p_path, fname, 1, 0, zero_md5, this, p_replace_files);
			}
		} else {
			ERR_PRINT(vformat("Can't read entry %d of ZIP archive '%s'; it is skipped.", i, p_path));
		}
		// A failing entry is stepped over like any other.
		if (i + 1 < gi.number_entry && unzGoToNextFile(zfile) != UNZ_OK) {
			ERR_PRINT(vformat("Can't move past entry %d of ZIP archive '%s'.", i, p_path));
			break;
		}
	}
	unzClose(zfile);
	return true;
}

Ref<FileAccess> ZipArchive::get_file(const String &p_path, const PackEntry &) {
	Ref<FileAccess> f(memnew(FileAccessZip));
	f->reopen(p_path, FileAccess::READ);
	return f;
}

// --- FileAccessZip ---

void FileAccessZip::_close() {
	if (zfile == nullptr) {
		return;
	}
	ZipArchive::get_singleton()->close_handle(zfile);
	zfile = nullptr;
}

Error FileAccessZip::open_internal(const String &p_path, int p_mode_flags) {
	_close();
	ERR_FAIL_COND_V(p_mode_flags & FileAccess::WRITE, FAILED);
	ZipArchive *arch = ZipArchive::get_singleton();
	zfile = arch->get_file_handle(p_path);
	ERR_FAIL_NULL_V(zfile, FAILED);

	unz_file_info64 info;
	const int err = unzGetCurrentFileInfo64(zfile, &info, nullptr, 0, nullptr, 0, nullptr, 0);
	if (err != UNZ_OK) {
		_close();
		ERR_FAIL_V(FAILED);
	}
	uncompressed_size = info.uncompressed_size;
	expected_crc = uint32_t(info.crc);
	running_crc = 0;
	corrupt = false;
	entry_path = p_path;
	at_end = false;
	return OK;
}

// minizip cannot seek inside an entry: going back reopens the entry, then
// the data up to the target is read and dropped.
void FileAccessZip::seek(uint64_t p_position) {
	ERR_FAIL_NULL(zfile);
	uint64_t current = unztell64(zfile);
	if (p_position < current) {
		unzCloseCurrentFile(zfile);
		if (unzOpenCurrentFile(zfile) != UNZ_OK) {
			return;
		}
		current = 0;
		running_crc = 0;
		corrupt = false;
	}
	uint8_t skip[4096];
	while (current < p_position) {
		const int read = _read(skip, unsigned(MIN(p_position - current, uint64_t(sizeof(skip)))));
		if (read <= 0) {
			break;
		}
		current += uint64_t(read);
	}
	at_end = false;
}

void FileAccessZip::seek_end(int64_t p_position) {
	ERR_FAIL_NULL(zfile);
	seek(get_length() + uint64_t(p_position));
}

uint64_t FileAccessZip::get_position() const {
	ERR_FAIL_NULL_V(zfile, 0);
	return unztell64(zfile);
}

uint64_t FileAccessZip::get_length() const {
	ERR_FAIL_NULL_V(zfile, 0);
	return uncompressed_size;
}

bool FileAccessZip::eof_reached() const {
	ERR_FAIL_NULL_V(zfile, true);
	return at_end;
}

// Every byte of the entry passes here, so its CRC is known once the last
// one has been read: a mismatch is reported and fails the read.
int FileAccessZip::_read(uint8_t *p_dst, unsigned p_length) const {
	if (corrupt) {
		return -1;
	}
	const int read = unzReadCurrentFile(zfile, p_dst, p_length);
	if (read <= 0) {
		return read;
	}
	running_crc = uint32_t(crc32(running_crc, p_dst, unsigned(read)));
	if (unztell64(zfile) == uncompressed_size && running_crc != expected_crc) {
		corrupt = true;
		ERR_FAIL_V_MSG(-1, vformat("ZIP entry '%s' is corrupt: its CRC does not match its data.", entry_path));
	}
	return read;
}

int64_t FileAccessZip::get_buffer(uint8_t *p_dst, uint64_t p_length) const {
	ERR_FAIL_COND_V(!p_dst && p_length > 0, -1);
	ERR_FAIL_NULL_V(zfile, -1);
	at_end = unzeof(zfile) != 0;
	if (at_end) {
		return 0;
	}
	// minizip reads at most 4 GiB - 1 a call.
	uint64_t total = 0;
	while (total < p_length) {
		const unsigned chunk = unsigned(MIN(p_length - total, uint64_t(0x7FFFFFFF)));
		const int read = _read(p_dst + total, chunk);
		if (read < 0 && corrupt) {
			return -1; // reported once, by the CRC check
		}
		ERR_FAIL_COND_V(read < 0, read);
		total += uint64_t(read);
		if (unsigned(read) < chunk) {
			at_end = true;
			break;
		}
	}
	return int64_t(total);
}

Error FileAccessZip::get_error() const {
	if (zfile == nullptr) {
		return ERR_UNCONFIGURED;
	}
	if (corrupt) {
		return ERR_FILE_CORRUPT;
	}
	return eof_reached() ? ERR_FILE_EOF : OK;
}

void FileAccessZip::flush() {
	ERR_FAIL();
}

bool FileAccessZip::store_buffer(const uint8_t *, uint64_t) {
	ERR_FAIL_V(false);
}
