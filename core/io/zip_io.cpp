#include "core/io/zip_io.h"

#include "core/os/memory.h"

voidpf zipio_open(voidpf p_opaque, const char *p_fname, int p_mode) {
	Ref<FileAccess> *fa = static_cast<Ref<FileAccess> *>(p_opaque);
	ERR_FAIL_NULL_V(fa, nullptr);

	int file_access_mode = 0;
	if (p_mode & ZLIB_FILEFUNC_MODE_CREATE) {
		file_access_mode = FileAccess::WRITE_READ;
	} else {
		// minizip's read and write bits match FileAccess's READ, WRITE and READ_WRITE.
		file_access_mode = p_mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER;
	}
	*fa = FileAccess::open(String::utf8(p_fname), FileAccess::ModeFlags(file_access_mode));
	if (fa->is_null()) {
		return nullptr;
	}
	return p_opaque;
}

uLong zipio_read(voidpf p_opaque, voidpf, void *p_buf, uLong p_size) {
	Ref<FileAccess> *fa = static_cast<Ref<FileAccess> *>(p_opaque);
	ERR_FAIL_NULL_V(fa, 0);
	ERR_FAIL_COND_V(fa->is_null(), 0);
	const int64_t read = (*fa)->get_buffer(static_cast<uint8_t *>(p_buf), p_size);
	return read < 0 ? 0 : uLong(read);
}

uLong zipio_write(voidpf p_opaque, voidpf, const void *p_buf, uLong p_size) {
	Ref<FileAccess> *fa = static_cast<Ref<FileAccess> *>(p_opaque);
	ERR_FAIL_NULL_V(fa, 0);
	ERR_FAIL_COND_V(fa->is_null(), 0);
	(*fa)->store_buffer(static_cast<const uint8_t *>(p_buf), p_size);
	return p_size;
}

long zipio_tell(voidpf p_opaque, voidpf) {
	Ref<FileAccess> *fa = static_cast<Ref<FileAccess> *>(p_opaque);
	ERR_FAIL_NULL_V(fa, 0);
	ERR_FAIL_COND_V(fa->is_null(), 0);
	return long((*fa)->get_position());
}

long zipio_seek(voidpf p_opaque, voidpf, uLong p_offset, int p_origin) {
	Ref<FileAccess> *fa = static_cast<Ref<FileAccess> *>(p_opaque);
	ERR_FAIL_NULL_V(fa, 0);
	ERR_FAIL_COND_V(fa->is_null(), 0);
	uint64_t pos = p_offset;
	switch (p_origin) {
		case ZLIB_FILEFUNC_SEEK_CUR:
			pos = (*fa)->get_position() + p_offset;
			break;
		case ZLIB_FILEFUNC_SEEK_END:
			pos = (*fa)->get_length() + p_offset;
			break;
		default:
			break;
	}
	(*fa)->seek(pos);
	return 0;
}

int zipio_close(voidpf p_opaque, voidpf) {
	Ref<FileAccess> *fa = static_cast<Ref<FileAccess> *>(p_opaque);
	ERR_FAIL_NULL_V(fa, 0);
	ERR_FAIL_COND_V(fa->is_null(), 0);
	fa->unref();
	return 0;
}

int zipio_testerror(voidpf p_opaque, voidpf) {
	Ref<FileAccess> *fa = static_cast<Ref<FileAccess> *>(p_opaque);
	ERR_FAIL_NULL_V(fa, 1);
	ERR_FAIL_COND_V(fa->is_null(), 0);
	return (fa->is_valid() && (*fa)->get_error() != OK) ? 1 : 0;
}

voidpf zipio_alloc(voidpf, uInt p_items, uInt p_size) {
	return Memory::alloc_static_zeroed(size_t(p_items) * size_t(p_size));
}

void zipio_free(voidpf, voidpf p_ptr) {
	ERR_FAIL_NULL(p_ptr);
	Memory::free_static(p_ptr);
}

zlib_filefunc_def zipio_create_io(Ref<FileAccess> *p_data) {
	zlib_filefunc_def io;
	io.opaque = static_cast<void *>(p_data);
	io.zopen_file = zipio_open;
	io.zread_file = zipio_read;
	io.zwrite_file = zipio_write;
	io.ztell_file = zipio_tell;
	io.zseek_file = zipio_seek;
	io.zclose_file = zipio_close;
	io.zerror_file = zipio_testerror;
	return io;
}
