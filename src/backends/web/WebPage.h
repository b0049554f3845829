#pragma once
// The page's functions the browser back end calls (web_library.js).

#include <cstdint>

extern "C" {
void vk_wait(int milliseconds);  // suspends until an event or the time has passed (-1: no limit)
int vk_page_width();
int vk_page_height();
int vk_create(int kind, int parent);
void vk_destroy(int id);
void vk_bounds(int id, int left, int top, int width, int height);
void vk_caption(int id, const char* text);
void vk_font(int id, const char* family, int height, int weight, std::uint32_t colour);
int vk_text_width(const char* family, int height, int weight, const char* text);
void vk_visible(int id, int visible);
void vk_enabled(int id, int enabled);
void vk_cursor(int id, int none);
void vk_focus(int id);
void vk_align(int id, int alignment);
void vk_layout_centre(int id, int centre);
void vk_edit_set(int id, const char* text, int maxLength);
char* vk_edit_get(int id);  // malloc'd
void vk_check_set(int id, int checked);
void vk_range_set(int id, int min, int max, int position);
void vk_radio_clear(int id);
void vk_radio_item(int id, const char* text, int left, int top, int width, int height);
void vk_radio_index(int id, int index);
void vk_default_button(int id, int isDefault);
void vk_bevel(int id, int bevel);
void vk_form_style(int id, int frameless, int systemMenu);
void vk_form_colour(int id, std::uint32_t colour);
void vk_form_show(int id, int modal, int centre);
void vk_form_hide(int id);
void vk_paint_begin(int id, int width, int height, int clipLeft, int clipTop, int clipWidth,
                    int clipHeight);
void vk_paint_end();
void vk_fill(int left, int top, int width, int height, std::uint32_t colour);
// The bitmap in the box (x, y, width, height), of which only the part (partLeft, partTop,
// partWidth, partHeight) inside it is drawn.
void vk_draw(int bitmap, int x, int y, int width, int height, int partLeft, int partTop,
             int partWidth, int partHeight);
int vk_bitmap(const std::uint8_t* rgba, int width, int height);
void vk_timer_set(int id, int milliseconds);
int vk_message_box(const char* title, const char* text);
void vk_busy(int busy);
void vk_title(const char* text);
void vk_start_view(int show);
int vk_sound_play(const std::uint8_t* bytes, int length);
void vk_sound_stop();
int vk_sound_available();
std::uint8_t* vk_store_get(int* length);  // malloc'd; null and -1 when nothing is stored
int vk_store_set(const std::uint8_t* bytes, int length);  // 0 when the browser refused it
std::uint8_t* vk_loaded_store_get(int* length);  // a loaded .reg file, once; as vk_store_get
// Whether another page (or a loaded file) wrote the store since the last call.
int vk_store_changed();
int vk_czech_page();
}
