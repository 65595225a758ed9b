// One block of lines of a long answer or question, laid out by the web view only when on screen.
import { memo } from 'react';

// height: what the block is taken for until it is laid out (px), or null for the style's own guess.
const LineBlock = memo(function LineBlock({ className, text, height }) {
  const style = height ? { containIntrinsicSize: `auto ${height}px` } : undefined;
  return (
    <div className={className} style={style}>
      {text}
    </div>
  );
});

export default LineBlock;
