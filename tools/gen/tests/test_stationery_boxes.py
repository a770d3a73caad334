"""The placeholder stationery's boxes: each stands apart from the others, as on the printed
form, so no outline runs through another box (the medicines box once ran 1 mm into the
signature box, drawing a line across it below the hatch's end)."""

import os
import sys
import unittest

HERE = os.path.dirname(__file__)
sys.path.insert(0, os.path.join(HERE, ".."))
import prescriptionimagesgen  # noqa: E402

TABLE = os.path.join(HERE, "..", "..", "..", "lib", "prescribing", "tables", "stationery_boxes.tsv")


class StationeryBoxes(unittest.TestCase):
    def test_no_two_boxes_overlap_and_each_fits_its_half(self):
        boxes = prescriptionimagesgen.read_boxes(TABLE)
        self.assertGreater(len(boxes), 10)
        for index, (name, top, left, width, height) in enumerate(boxes):
            self.assertTrue(width > 0 and height > 0, name)
            self.assertLessEqual(left + width, 105, f"{name} beyond the left half")
            self.assertLessEqual(top + height, 297, f"{name} below the sheet")
            for other, otop, oleft, owidth, oheight in boxes[index + 1:]:
                apart = (top + height <= otop or otop + oheight <= top or
                         left + width <= oleft or oleft + owidth <= left)
                self.assertTrue(apart, f"{name} and {other} overlap")


if __name__ == "__main__":
    unittest.main()
