// What several views read from the frame without having it passed through every level: the
// language, the anonymous user id and the signed-in user.
import { createContext, useContext } from 'react';

export const FrameContext = createContext({ language: 'ko', userId: 'unknown', user: null });

export function useFrame() {
  return useContext(FrameContext);
}
