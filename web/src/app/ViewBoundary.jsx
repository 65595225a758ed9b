// A view that fails to render shows what went wrong and a way back, in its own place: without a
// boundary React unmounts the whole tree on a render error and leaves the window empty.
import { Component } from 'react';
import { failureText } from '../common/failure_text.js';
import './notices.css';

// title: what could not be shown; backLabel and onBack: the way back (the boundary also clears
// itself, so the view is tried again). Give it a key that changes with what it shows, so another
// conversation or tab starts with a fresh boundary.
export default class ViewBoundary extends Component {
  constructor(props) {
    super(props);
    this.state = { error: null };
    this.back = this.back.bind(this);
  }

  static getDerivedStateFromError(error) {
    return { error };
  }

  componentDidCatch(error, info) {
    console.error('[VIEW] 화면 표시 실패:', this.props.title, error, info?.componentStack);
  }

  back() {
    this.setState({ error: null });
    this.props.onBack?.();
  }

  render() {
    if (this.state.error === null) return this.props.children;
    return (
      <div className="view-failure" role="alert" data-testid="view-failure">
        <h3>{this.props.title}</h3>
        <p className="view-failure-detail">{failureText(this.state.error)}</p>
        <button type="button" className="button-primary" onClick={this.back}>
          {this.props.backLabel}
        </button>
      </div>
    );
  }
}
