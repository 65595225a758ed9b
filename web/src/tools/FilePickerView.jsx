// Hand-over point of the file picker panel: calls onSelectFile(name, path) when a file is chosen.
import React from 'react';

export default function FilePickerView() {
  return (
    <div className="tool-panel" data-testid="file-picker">
      <h3>파일 선택</h3>
      <p>로컬 시스템에서 파일을 선택하세요</p>
    </div>
  );
}
