// The file picker panel: opens the native file dialog as soon as it is shown and hands the chosen
// file (name, path) to onSelectFile; a cancelled dialog leaves the panel on its idle text.
import { useEffect, useState } from 'react';
import { FolderOpen } from 'lucide-react';
import { command } from '../shell/commands.js';

// The part after the last "/" or "\", or the whole path when that part is empty.
export function fileNameOf(path) {
  const name = path.split(/[/\\]/).pop();
  return name === '' ? path : name;
}

export default function FilePickerView({ onSelectFile }) {
  const [picking, setPicking] = useState(true);
  useEffect(() => {
    let live = true;
    // The shell's own command call (not the frame's web-mode stub): in web mode it fails.
    import('../shell/invoke.js')
      .then(({ invoke }) => invoke(command.open_file_dialog))
      .then((path) => {
        if (live && typeof path === 'string' && path !== '') onSelectFile(fileNameOf(path), path);
      })
      .catch((err) => console.error('파일 선택 오류:', err))
      .finally(() => live && setPicking(false));
    return () => {
      live = false;
    };
    // Once per showing of the panel.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);
  return (
    <div className="tool-panel file-picker" data-testid="file-picker">
      {picking ? (
        <div className="file-picker-busy">
          <span className="spinner" aria-hidden="true" />
          <span>파일 선택 중...</span>
        </div>
      ) : (
        <>
          <h3>파일 선택</h3>
          <p>로컬 시스템에서 파일을 선택하세요</p>
          <FolderOpen size={64} aria-hidden="true" />
          <p>파일 선택 다이얼로그를 열었습니다.</p>
          <p>윈도우를 통해 파일을 선택하세요.</p>
        </>
      )}
    </div>
  );
}
